#include "cli/CommandRun.h"

#include "LumetraCore/condition/ConditionError.h"
#include "LumetraCore/condition/RowCondition.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/open/ReaderProcess.h"
#include "LumetraCore/view/View.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/Utf8.h"
#include "cli/ColumnNames.h"
#include "cli/ProgressLine.h"
#include "cli/TerminalOutput.h"
#include "cli/UsageError.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <future>

namespace lumetra::cli {

namespace {

std::shared_ptr<const DataTable> openWithProgress(const std::filesystem::path& file,
                                                  ProgressLine& progress, std::stop_token stop,
                                                  const HelperOptions& reader) {
    if (!progress.isShown()) {
        return DataTable::open(file, {}, stop, reader);
    }
    const std::string name = orvo::printableText(file.filename().string());
    auto table = DataTable::open(
        file,
        [&](const Progress& step) {
            if (progress.due()) {
                progress.show(fmt::format("Reading {}\u2026 {:.0f}%", name, step.fraction * 100));
            }
        },
        stop, reader);
    progress.clear();
    return table;
}

// A file's texts that were no text in its encoding are worth a word: the encoding is likely wrong.
void noteReplacedBytes(const DataTable& table) {
    const std::uint64_t replaced = table.textDecoding().replacedBytes;
    if (replaced > 0) {
        printError(fmt::format("Note: {} byte{} of {} could not be read as text and show as "
                               "\uFFFD; try --encoding.\n",
                               replaced, replaced == 1 ? "" : "s",
                               orvo::quotedFileName(table.source())));
    }
}

// A SAS table shown without the labels of a catalog that could not be used.
void noteCatalogWarning(const DataTable& table) {
    if (!table.labelCatalog().warning.empty()) {
        printError("Warning: " + table.labelCatalog().warning + "\n");
    }
}

} // namespace

HelperOptions ReadingOptions::readerOptions() const {
    HelperOptions reader;
    reader.encoding = encoding;
    reader.showDiagnostics = verbose;
    reader.catalog = catalog;
    reader.partial = partial;
    return reader;
}

Presentation ShowingOptions::presentation() const {
    return {.valueLabels = labels, .isoDates = dates == "iso"};
}

ViewChoice ShowingOptions::viewChoice(const RowChoice& rows) const {
    return {.rows = rows, .variables = variables, .presentation = presentation()};
}

namespace {

// A mistake in a typed --where or --sort, shown under the text with a mark at its column.
[[noreturn]] void markMistake(const ConditionError& error, std::string_view option,
                              std::string_view typed) {
    // The mark is placed by counting from the start of this lead. For "--where" the lead is 2 + 7
    // + 1 = 10 characters, so an error at column 5 gets 10 + 4 = 14 spaces and the mark stands
    // under the fifth typed character. Columns count from 1; a column of 0 is marked like 1, which
    // keeps the subtraction from going below zero.
    const std::string lead = "  " + std::string(option) + " ";
    throw UsageError(std::string(error.what()) + "\n" + lead + std::string(typed) + "\n" +
                     std::string(lead.size() + (error.column > 0 ? error.column - 1 : 0), ' ') +
                     "^");
}

} // namespace

void checkRowChoice(const DataTable& table, const RowChoice& choice) {
    // Each is read on its own, so that a mistake is shown under the text it is in.
    try {
        if (!choice.condition.empty()) {
            RowCondition(choice.condition, table.variables());
        }
    } catch (const ConditionError& error) {
        markMistake(error, "--where", choice.condition);
    }
    try {
        sortKeysOf(choice.sort, table);
    } catch (const ConditionError& error) {
        markMistake(error, "--sort", choice.sort);
    }
}

std::shared_ptr<const std::vector<std::int64_t>> chosenRows(const DataTable& table,
                                                            const RowChoice& choice,
                                                            Presentation presentation,
                                                            CommandContext& context) {
    // Checked before choosing, so that a typing mistake surfaces as a UsageError with its mark and
    // not as a bare ConditionError.
    checkRowChoice(table, choice);
    return chooseRows(table, choice, presentation, context.stop);
}

std::string chosenRowsText(const DataTable& table, const RowChoice& choice,
                           const std::vector<std::int64_t>* rows) {
    // A table whose rows the condition chose as it was read holds only those.
    if (rows == nullptr && table.conditionAtRead().empty()) {
        return {};
    }
    // A condition of pages is said by its start: the heading stays a line.
    const auto shortened = [](const std::string& typed) {
        constexpr std::size_t longest = 120;
        if (typed.size() <= longest) {
            return typed;
        }
        std::size_t cut = longest;
        while (cut > 0 && (static_cast<unsigned char>(typed[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        return typed.substr(0, cut) + "\u2026";
    };
    std::string text =
        fmt::format("{} of {}", rows != nullptr ? std::ssize(*rows) : table.rowCount(),
                    countText(table.fileRowCount(), "row"));
    if (!choice.condition.empty()) {
        text += " where " + shortened(choice.condition);
    }
    if (!choice.sort.empty()) {
        text += ", sorted by " + shortened(choice.sort);
    }
    return text;
}

std::optional<std::size_t> chosenWeight(const DataTable& table, const std::string& option) {
    // The file's own weight is passed on as it is, and may be none; the check for a number
    // variable below applies to a named one.
    if (option.empty()) {
        return table.fileWeight();
    }
    // Tested before the lookup, so the word wins over a variable of the same name.
    if (option == "none") {
        return std::nullopt;
    }
    const std::size_t column = columnNamed(table, option);
    if (!table.variables()[column].isNumeric()) {
        throw orvo::OrvoError("\u201C" + option + "\u201D in " +
                                  orvo::quotedFileName(table.source()) +
                                  " is a text variable; rows are weighted by a number variable.",
                              table.source());
    }
    return column;
}

std::string countText(std::int64_t count, std::string_view noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

std::string weightText(const DataTable& table, std::optional<std::size_t> weight,
                       std::int64_t rowsWithoutWeight) {
    if (!weight) {
        return {};
    }
    std::string text = "weighted by \u201C" + table.variables()[*weight].name + "\u201D";
    if (rowsWithoutWeight > 0) {
        text += " (" + countText(rowsWithoutWeight, "row") + " with no usable weight)";
    }
    return text;
}

namespace {

// What the reading could not do well, said on standard error.
void noteReading(const DataTable& table) {
    noteReplacedBytes(table);
    noteCatalogWarning(table);
    // Nothing short is ever shown or written silently.
    if (!table.cutShort().empty()) {
        printError("Warning: " + table.cutShort() + "\n");
    }
}

} // namespace

std::shared_ptr<const DataTable> openTable(const std::filesystem::path& file,
                                           const ReadingOptions& reading, CommandContext& context) {
    context.subject.path = file;
    ProgressLine progress;
    auto table = openWithProgress(file, progress, context.stop, reading.readerOptions());
    noteReading(*table);
    return table;
}

std::shared_ptr<const DataTable> openTable(const std::filesystem::path& file,
                                           const ReadingOptions& reading, CommandContext& context,
                                           const ColumnNeeds& needs, const RowChoice& rows) {
    const std::string& rowCondition = rows.condition;
    const bool someColumns = needs && !reading.allColumns;
    const bool someRows = !rowCondition.empty() && !reading.allRows;
    if (!someColumns && !someRows) {
        return openTable(file, reading, context);
    }
    context.subject.path = file;
    HelperOptions dictionaryOnly = reading.readerOptions();
    dictionaryOnly.dictionaryOnly = true;
    std::shared_ptr<const DataTable> dictionary;
    try {
        dictionary = DataTable::open(file, {}, context.stop, dictionaryOnly);
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception&) {
        // A file whose dictionary alone does not open (a Stata file cut in its labels, opened
        // for what it has with --partial) is read whole, and fails as a whole read fails.
        return openTable(file, reading, context);
    }
    // A mistake in the question (a name the file lacks, a condition that does not read) is said
    // now, before a row is read, as the command says it over the whole table: no failure to read
    // the file, it says what it is about itself.
    context.subject.path.clear();
    std::optional<std::vector<std::size_t>> wanted;
    if (someColumns) {
        wanted = needs(*dictionary);
    }
    if (someRows) {
        checkRowChoice(*dictionary, rows);
    }
    context.subject.path = file;
    // Whether a SAS table's catalog is used is told of the whole table: one of some columns
    // might not use it, and would say otherwise.
    const LabelCatalog& catalog = dictionary->labelCatalog();
    if (!catalog.fileName.empty() || !catalog.warning.empty()) {
        return openTable(file, reading, context);
    }
    if (wanted) {
        if (const auto weight = dictionary->fileWeight()) {
            wanted->push_back(*weight);
        }
        for (const ResponseSet& set : dictionary->responseSets()) {
            const std::vector<std::size_t> members = columnsNamed(*dictionary, set.variables);
            wanted->insert(wanted->end(), members.begin(), members.end());
        }
        std::sort(wanted->begin(), wanted->end());
        wanted->erase(std::unique(wanted->begin(), wanted->end()), wanted->end());
        if (wanted->empty() || wanted->size() == dictionary->variables().size()) {
            wanted.reset();
        }
    }
    if (!wanted && !someRows) {
        return openTable(file, reading, context);
    }
    HelperOptions some = reading.readerOptions();
    std::vector<std::string> names;
    if (wanted) {
        for (std::size_t column : *wanted) {
            names.push_back(dictionary->variables()[column].name);
        }
        some.columns = *wanted;
    }
    if (someRows) {
        some.condition = rowCondition;
        if (wanted) {
            for (std::size_t column : *wanted) {
                some.conditionVariables.push_back(dictionary->variables()[column]);
            }
        } else {
            some.conditionVariables = dictionary->variables();
        }
    }
    dictionary.reset(); // a dictionary of 165,000 labels is not held twice
    ProgressLine progress;
    auto table = openWithProgress(file, progress, context.stop, some);
    // The reader read what it was asked for, or the file is not what its dictionary said.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (table->variables()[i].name != names[i]) {
            throw orvo::OrvoError(damagedFileSentence(table->source()), file);
        }
    }
    noteReading(*table);
    return table;
}

std::vector<std::size_t> rowChoiceColumns(const DataTable& table, const RowChoice& choice) {
    checkRowChoice(table, choice);
    std::vector<std::size_t> columns;
    if (!choice.condition.empty()) {
        columns = RowCondition(choice.condition, table.variables()).columns();
    }
    for (const SortKey& key : sortKeysOf(choice.sort, table)) {
        columns.push_back(key.column);
    }
    return columns;
}

ColumnNeeds shownAndChosenColumns(const std::vector<std::string>& variables,
                                  const RowChoice& rows) {
    if (variables.empty()) {
        return {}; // every column: no dictionary is read for them
    }
    return [&variables,
            &rows](const DataTable& dictionary) -> std::optional<std::vector<std::size_t>> {
        std::vector<std::size_t> columns = rowChoiceColumns(dictionary, rows);
        const auto shown = columnsNamed(dictionary, variables);
        columns.insert(columns.end(), shown.begin(), shown.end());
        return columns;
    };
}

ColumnNeeds countedAndChosenColumns(const CountedColumns& counted, const RowChoice& rows,
                                    const std::string& weight) {
    if (!counted) {
        return {};
    }
    return [&counted, &rows,
            &weight](const DataTable& dictionary) -> std::optional<std::vector<std::size_t>> {
        std::vector<std::size_t> columns = counted(dictionary);
        const auto chosen = rowChoiceColumns(dictionary, rows);
        columns.insert(columns.end(), chosen.begin(), chosen.end());
        if (const auto column = chosenWeight(dictionary, weight)) {
            columns.push_back(*column);
        }
        return columns;
    };
}

std::pair<std::shared_ptr<const DataTable>, std::shared_ptr<const DataTable>>
openTables(const std::filesystem::path& first, const std::filesystem::path& second,
           const ReadingOptions& reading, CommandContext& context) {
    // Each read runs in a helper process of its own: the two go side by side, the second
    // without a progress line of its own.
    auto secondRead = std::async(std::launch::async, [&second, &reading, stop = context.stop] {
        return DataTable::open(second, {}, stop, reading.readerOptions());
    });
    std::shared_ptr<const DataTable> a;
    std::exception_ptr firstFailure;
    try {
        context.subject.path = first;
        ProgressLine progress;
        a = openWithProgress(first, progress, context.stop, reading.readerOptions());
    } catch (...) {
        firstFailure = std::current_exception();
    }
    std::shared_ptr<const DataTable> b;
    std::exception_ptr secondFailure;
    try {
        b = secondRead.get();
    } catch (...) {
        secondFailure = std::current_exception();
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
    context.subject.path = second;
    if (secondFailure) {
        std::rethrow_exception(secondFailure);
    }
    noteReading(*a);
    noteReading(*b);
    return {std::move(a), std::move(b)};
}

} // namespace lumetra::cli
