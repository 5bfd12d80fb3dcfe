#pragma once

#include "LumetraCore/export/ExportColumns.h"
#include "LumetraCore/model/HelperOptions.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/view/RowChoice.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra::cli {

// How every command reads its file: --encoding, --catalog, --verbose.
struct ReadingOptions {
    std::string encoding;
    std::filesystem::path catalog;
    bool verbose = false;
    bool partial = false; // --partial: the rows of a file cut short
    // --read-all-columns (hidden): every column read even for a question about a few.
    bool allColumns = false;
    // --read-all-rows (hidden): every row read even for a question about some.
    bool allRows = false;

    HelperOptions readerOptions() const;
};

// How the commands that print or write cells show them: --labels, --dates, --variables.
struct ShowingOptions {
    bool labels = false;
    // "iso" or "numbers"; each command has its own default: head is read by people, and shows
    // dates as dates, an export keeps the file's numbers.
    std::optional<std::string> dates;
    std::vector<std::string> variables;

    Presentation presentation() const;
    // The view these options and --where, --sort choose, by name, for any table.
    ViewChoice viewChoice(const RowChoice& rows) const;
};

// The file a failure concerns and what was being done to it, so that its sentence can name
// both; empty while what can fail names its own subject.
struct FailureSubject {
    std::filesystem::path path;
    std::string whatFailed = "Cannot read";
};

// What every command needs besides its options.
struct CommandContext {
    FailureSubject& subject;
    std::stop_token stop;
    // The exit status of a failure: 1, but 2 for compare, whose 1 says "they differ" (as
    // diff's and cmp's do).
    int failureStatus = 1;
};

// Reads a file for a command, with a progress line on a terminal, and says on standard error
// what the reading could not do well (texts that were no text in the encoding, a catalog that
// could not be used). The file is the failure subject from here on.
std::shared_ptr<const DataTable> openTable(const std::filesystem::path& file,
                                           const ReadingOptions& reading, CommandContext& context);

// The columns a question needs of a file, told from its dictionary (a table of at most its first
// row): the variables it shows or counts, those its condition and sort read, the weight. Nothing
// when it needs them all. A mistake it finds is thrown as the command throws it over the whole
// table, before any row is read. An empty function: the command needs every column.
using ColumnNeeds = std::function<std::optional<std::vector<std::size_t>>(const DataTable&)>;

// The same for a one-shot question about a few variables or some rows: the file's dictionary is
// read first, then only the columns `needs` names (with the file's weight and the variables of
// its multiple-response sets), and only the rows the condition of `rows` keeps, so that a question
// about 3 of 20 variables encodes 3, and one about a sixth of the rows spools that sixth. The table
// holds those columns in the file's order, and those rows with their numbers in the file
// (DataTable::fileRowOf); what a command prints of it is what it prints of the whole table when
// it chooses its rows by the same condition (chooseRows). A mistake in the condition or the
// sort is then a UsageError, as checkRowChoice says it, before any row is read.
std::shared_ptr<const DataTable> openTable(const std::filesystem::path& file,
                                           const ReadingOptions& reading, CommandContext& context,
                                           const ColumnNeeds& needs, const RowChoice& rows = {});

// The columns a row choice reads: its condition's and its sort's (checked as checkRowChoice
// does).
std::vector<std::size_t> rowChoiceColumns(const DataTable& table, const RowChoice& choice);

// The needs of a command that shows these variables of the rows chosen: those variables, and
// those the condition and the sort read; none (every column, no dictionary read for them) when
// no variable is named.
ColumnNeeds shownAndChosenColumns(const std::vector<std::string>& variables, const RowChoice& rows);

// The needs of a command that counts some columns (`counted`, told from the dictionary, which
// throws for a name the file lacks) of the rows chosen, weighted as --weight says: those columns,
// those the condition and the sort read, and the weight. An empty `counted`: every column, no
// dictionary read for them. The arguments are held by reference.
using CountedColumns = std::function<std::vector<std::size_t>(const DataTable&)>;
ColumnNeeds countedAndChosenColumns(const CountedColumns& counted, const RowChoice& rows,
                                    const std::string& weight);

// Two files read side by side (compare), each said of as openTable says it; a failure names
// its own file.
std::pair<std::shared_ptr<const DataTable>, std::shared_ptr<const DataTable>>
openTables(const std::filesystem::path& first, const std::filesystem::path& second,
           const ReadingOptions& reading, CommandContext& context);

// Throws a UsageError for a mistake in --where or --sort, showing the text with a mark under it.
void checkRowChoice(const DataTable& table, const RowChoice& choice);

// The rows --where and --sort choose, in order, or null for every row in the file's order. A
// mistake in either is a UsageError, as checkRowChoice says it.
std::shared_ptr<const std::vector<std::int64_t>> chosenRows(const DataTable& table,
                                                            const RowChoice& choice,
                                                            Presentation presentation,
                                                            CommandContext& context);

// "1 row", "2 rows": a count and its noun, for headings.
std::string countText(std::int64_t count, std::string_view noun);

// "345 of 1,000 rows where age >= 60, sorted by -income", for a heading; empty for every row of
// the file (rows null, and no condition chose them as the file was read).
std::string chosenRowsText(const DataTable& table, const RowChoice& choice,
                           const std::vector<std::int64_t>* rows);

// The variable --weight names: the file's own weight variable when the option is empty, none for
// "none", else the named number variable. Throws OrvoError naming the file for a name the table
// lacks or a text variable.
std::optional<std::size_t> chosenWeight(const DataTable& table, const std::string& option);

// "weighted by “wt” (3 rows with no usable weight)" for a heading; empty without a weight.
std::string weightText(const DataTable& table, std::optional<std::size_t> weight,
                       std::int64_t rowsWithoutWeight);

} // namespace lumetra::cli
