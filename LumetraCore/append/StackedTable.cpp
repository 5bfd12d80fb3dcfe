/*
 * Stacks the rows of several data files into one table by following a plan made from their
 * dictionaries. readAppendSources supplies those dictionaries; stackFiles then takes the files in
 * order, opening the next on a second thread while PartCopier writes the current one's rows into
 * one RowSpool shared by the whole stack. ColumnFacts gathers column statistics across the parts,
 * and StackProgress joins the reports of both threads behind one mutex. The plan is looked up by
 * file position, so stackFiles needs the files in the plan's order: it compares their number at
 * the start and each dictionary when that file's turn comes.
 */
#include "LumetraCore/append/StackedTable.h"

#include "LumetraCore/export/ExportDestination.h"
#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/model/DateText.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/model/FileIdentity.h"
#include "LumetraCore/model/NumberText.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/model/UnicodeText.h"
#include "LumetraCore/spool/RowScanner.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <stop_token>
#include <sys/stat.h>

namespace lumetra {

namespace {

// A failure of one of many files names it, whichever the sentence began with: "Expected an SPSS
// file …" alone would not say which of a thousand parts it was.
template <typename Work> auto namingFailures(const std::filesystem::path& file, Work&& work) {
    try {
        return work();
    } catch (const OperationCancelled&) {
        // Passed on untouched, so that a caller can still tell a stop from a failed file.
        throw;
    } catch (const std::exception& error) {
        // An error that already names a file keeps its own type and sentence; any other standard
        // exception becomes an OrvoError carrying this file.
        if (!orvo::fileNamedBy(error).empty()) {
            throw;
        }
        throw orvo::OrvoError(fileFailureSentence(file, error), file);
    }
}

// The name each file goes by in the plan: its own, unless another file has it too. One file
// reached by two paths (a link, "../waves/a.sav") goes by one name, which the plan then finds
// twice.
std::vector<std::string> sourceNames(std::span<const std::filesystem::path> files) {
    // Holds for each file the index of the first one in the list with the same identity, or its
    // own index. For a.sav, a link to a.sav and b.sav it becomes 0, 0, 2.
    std::vector<std::size_t> sameAs(files.size());
    std::vector<std::optional<FileIdentity>> identities;
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat status {};
        // stat follows links, so a link has the device and inode of its target. A file that cannot
        // be examined has no identity.
        identities.push_back(::stat(files[i].c_str(), &status) == 0
                                 ? std::optional(FileIdentity{status.st_dev, status.st_ino})
                                 : std::nullopt);
        sameAs[i] = i;
        // The test of identities[i] keeps two files without an identity from comparing equal and
        // being taken for one.
        for (std::size_t j = 0; j < i && identities[i]; ++j) {
            if (identities[j] == identities[i]) {
                sameAs[i] = j;
                break;
            }
        }
    }
    std::map<std::string, int> uses;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Counted once per real file, so a file listed twice does not make its own name look
        // shared.
        if (sameAs[i] == i) {
            ++uses[utf8FromFile(files[i].filename().string())];
        }
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (sameAs[i] != i) {
            // sameAs[i] is below i here, so that name is already in the list.
            names.push_back(names[sameAs[i]]);
            continue;
        }
        std::string name = utf8FromFile(files[i].filename().string());
        // With w1/a.sav, w2/a.sav and b.sav, the first two go by their paths as given and the
        // third stays b.sav.
        names.push_back(uses[name] > 1 ? utf8FromFile(files[i].string()) : std::move(name));
    }
    return names;
}

// Weighs a file for the progress fraction. An empty or unreadable file counts as one byte, so the
// total that StackProgress divides by is not zero when there are files.
std::uint64_t sizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error || size == 0 ? 1 : size;
}

// The cell a file lacking the variable gives: a number's system-missing value, an empty text.
void appendAbsentCell(orvo::ByteBuffer& out, const Variable& variable) {
    if (variable.isNumeric()) {
        appendMissingCellJson(out, ".");
    } else {
        appendTextCellJson(out, "");
    }
}

// What the stacked table learns of its columns as rows arrive: the longest text of each (for
// the widths of a file written from it) and whether its numbers are whole.
struct ColumnFacts {
    // One entry per stacked column in both lists. Text lengths are in bytes, start at 0 and only
    // grow; the bits of whole numbers start at 64 and only shrink, 0 standing for columns that
    // claim no whole numbers.
    std::vector<std::uint64_t> longestTexts;
    std::vector<std::uint64_t> wholeNumberBits;
    bool known = true;

    explicit ColumnFacts(std::size_t count) : longestTexts(count, 0), wholeNumberBits(count, 64) {}
};

// Writes one file's rows into the stacked spool.
class PartCopier {
public:
    // Keeps references to the plan, part, spool and facts, which must outlive the copier. One
    // copier serves one file and one call of copy, since copy adds to dates without clearing it.
    PartCopier(const AppendPlan& plan, std::size_t file, const DataTable& part, RowSpool& spool,
               ColumnFacts& facts)
        : plan(plan), file(file), part(part), spool(spool), facts(facts) {}

    void copy(std::stop_token stop, const std::function<void(std::int64_t)>& rowsCopied) {
        // Comes before the first record is written: the steps below index the part's variables by
        // the plan's positions, which hold only if the dictionary still matches.
        checkDictionary();
        // A date made a text is its date, as a person reads it, not its count of seconds.
        for (std::size_t column = 0; column < plan.dictionary.variables.size(); ++column) {
            const PartColumn& from = partOf(column);
            const Variable* variable =
                from.column && from.numbersAsTexts ? &part.variables()[*from.column] : nullptr;
            // Every stacked column gets an entry, an empty one where no number becomes text, so
            // that copyCells can look dates up by stacked column.
            dates.push_back(variable ? dateDisplayOf(variable->format, variable->formatFamily)
                                     : DateDisplay{});
        }
        noteFacts();
        // When the layouts agree, whole records are copied as bytes without taking their cells
        // apart; otherwise each row is rebuilt cell by cell.
        if (layoutIsPrefix()) {
            copyRecords(stop, rowsCopied);
        } else {
            copyCells(stop, rowsCopied);
        }
    }

private:
    const Variable& stacked(std::size_t column) const { return plan.dictionary.variables[column]; }
    // The result's column is the variable's position within the part, and is empty when this file
    // lacks the variable.
    const PartColumn& partOf(std::size_t column) const { return plan.origins[column].parts[file]; }

    // The file must still be the one the plan was made from: every variable where the plan put
    // it, of the same kind, and no other.
    void checkDictionary() const {
        const std::vector<Variable>& variables = part.variables();
        // The loop finds variables that vanished, moved, or changed name or kind; this count finds
        // added ones. If the plan maps 3 variables and the file now has 4, each of the 3 may
        // match, yet 3 is not 4 and the file is refused.
        std::size_t mapped = 0;
        for (std::size_t column = 0; column < plan.dictionary.variables.size(); ++column) {
            const PartColumn& from = partOf(column);
            if (!from.column) {
                continue;
            }
            ++mapped;
            // The range test comes first because the later ones index with the same position.
            // Names are compared folded, and a differing kind is accepted only where the plan
            // turns numbers into texts.
            const bool same = *from.column < variables.size() &&
                              foldedName(variables[*from.column].name) ==
                                  foldedName(plan.dictionary.variables[column].name) &&
                              (variables[*from.column].isNumeric() == stacked(column).isNumeric() ||
                               from.numbersAsTexts);
            if (!same) {
                changed();
            }
        }
        if (mapped != variables.size()) {
            changed();
        }
    }

    [[noreturn]] void changed() const {
        throw orvo::OrvoError(orvo::aboutFile("Cannot append", part.source()) +
                                  ": it changed after its dictionary was read; append the files "
                                  "again.",
                              part.source());
    }

    void noteFacts() {
        // The statistics are usable only if the part has one of each per variable.
        const bool measured = part.longestTexts().size() == part.variables().size() &&
                              part.wholeNumberBits().size() == part.variables().size();
        // One unmeasured part leaves this false for the rest of the stack, because a maximum that
        // skips a file could be too small for it.
        facts.known = facts.known && measured;
        if (!measured) {
            return;
        }
        for (std::size_t column = 0; column < plan.dictionary.variables.size(); ++column) {
            const PartColumn& from = partOf(column);
            if (!from.column) {
                continue;
            }
            // The stacked column must hold the longest text of any part: lengths 8, 20 and 12 give
            // 20. For numbers made into texts, copyCells adds the lengths of the written texts.
            facts.longestTexts[column] =
                std::max(facts.longestTexts[column], part.longestTexts()[*from.column]);
            // Converted dates are new values, so what was measured on the old ones no longer
            // applies. The minimum then keeps the weakest claim: 32 and 64 give 32, and a single 0
            // gives 0.
            const std::uint64_t whole = from.date ? 0 : part.wholeNumberBits()[*from.column];
            facts.wholeNumberBits[column] = std::min(facts.wholeNumberBits[column], whole);
        }
    }

    // The file's variables are the stacked table's first ones, in order and unchanged: its
    // records are copied as they are, the cells it lacks added at their end.
    bool layoutIsPrefix() const {
        const std::size_t count = part.variables().size();
        for (std::size_t column = 0; column < plan.dictionary.variables.size(); ++column) {
            const PartColumn& from = partOf(column);
            // For a part of 3 variables in a stack of 5, columns 0 to 2 must come from 0 to 2, and
            // columns 3 and 4 must be absent from the part.
            const bool expected = column < count ? from.column == column : !from.column;
            // Changed values cannot be copied as bytes, even when the order of the columns agrees.
            if (!expected || from.numbersAsTexts || from.date) {
                return false;
            }
        }
        return true;
    }

    void appendSourceCell(orvo::ByteBuffer& out) const {
        // A numeric source variable holds the file's position counted from 1, a text one the name
        // the plan gives the file.
        if (plan.dictionary.variables[*plan.sourceColumn].isNumeric()) {
            appendNumberCellJson(out, static_cast<double>(file + 1));
        } else {
            appendTextCellJson(out, plan.files[file]);
        }
    }

    // The cells after the file's own: those it lacks, and the source variable's.
    std::string tail() const {
        orvo::ByteBuffer out;
        // Starts after the part's own columns, which is right only once layoutIsPrefix has said
        // yes. Each cell brings its leading comma, and the result is empty when the part has every
        // stacked column.
        for (std::size_t column = part.variables().size();
             column < plan.dictionary.variables.size(); ++column) {
            out.append(',');
            if (plan.sourceColumn == column) {
                appendSourceCell(out);
            } else {
                appendAbsentCell(out, stacked(column));
            }
        }
        return std::string(out.view());
    }

    void copyRecords(std::stop_token stop, const std::function<void(std::int64_t)>& rowsCopied) {
        // The added cells are the same for every row of a file, so they are built once.
        const std::string after = tail();
        const RowSpool& rows = part.spool();
        const std::span<const std::uint64_t> ends = rows.offsets();
        orvo::ByteBuffer block;
        for (std::int64_t first = 0; first < rows.rowCount();) {
            // A stop is noticed between blocks, so at most the block in hand is finished first.
            if (stop.stop_requested()) {
                throw OperationCancelled();
            }
            const std::int64_t end = rows.readBlock(first, RowScanner::blockSize, block);
            // Offsets count from the start of the spool, but the block begins at its first row.
            // With offsets 0, 40, 95, 130 and first 1, row 2 starts at 95 - 40 = 55 in the block
            // and is 130 - 95 = 35 bytes long.
            const std::uint64_t base = ends[static_cast<std::size_t>(first)];
            for (std::int64_t row = first; row < end; ++row) {
                const auto at =
                    static_cast<std::size_t>(ends[static_cast<std::size_t>(row)] - base);
                const auto length = static_cast<std::size_t>(
                    ends[static_cast<std::size_t>(row) + 1] - ends[static_cast<std::size_t>(row)]);
                std::string_view record(block.data() + at, length);
                orvo::ByteBuffer& out = spool.writeBuffer();
                if (after.empty()) {
                    out.append(record);
                } else if (record == "[]") {
                    // No cells of its own: the first added one needs no comma.
                    out.append('[');
                    out.append(std::string_view(after).substr(1));
                    out.append(']');
                } else {
                    // The closing bracket is taken off to let the added cells in: [a,b] with ,c
                    // after it becomes [a,b,c].
                    out.append(record.substr(0, record.size() - 1));
                    out.append(after);
                    out.append(']');
                }
                spool.commitRecord();
            }
            first = end;
            rowsCopied(end);
        }
    }

    void copyCells(std::stop_token stop, const std::function<void(std::int64_t)>& rowsCopied) {
        RowScanner scanner(part.spool());
        char number[maxNumberTextLength];
        while (const std::vector<CellView>* cells = scanner.next()) {
            // The mask is zero at every 512th row, which keeps the stop check and the report
            // cheap. A file of 1000 rows reports at 512, and the call after the loop reports 1000.
            if ((scanner.rowsRead() & 511) == 0) {
                if (stop.stop_requested()) {
                    throw OperationCancelled();
                }
                rowsCopied(scanner.rowsRead());
            }
            orvo::ByteBuffer& out = spool.writeBuffer();
            out.append('[');
            for (std::size_t column = 0; column < plan.dictionary.variables.size(); ++column) {
                if (column > 0) {
                    out.append(',');
                }
                const PartColumn& from = partOf(column);
                // Tested before absence, since a source variable that matches no column of the
                // part would otherwise be written as a missing cell.
                if (plan.sourceColumn == column) {
                    appendSourceCell(out);
                    continue;
                }
                if (!from.column) {
                    appendAbsentCell(out, stacked(column));
                    continue;
                }
                // checkDictionary has verified this position against the part's variables.
                const CellView& cell = (*cells)[*from.column];
                switch (cell.kind) {
                case Cell::Case::number:
                    if (from.numbersAsTexts) {
                        // Declared here so that the view taken of the date text below stays valid
                        // until the cell is written.
                        const std::optional<std::string> date =
                            dates[column].isDate() ? dateText(cell.number(), dates[column])
                                                   : std::nullopt;
                        const std::string_view text =
                            date ? std::string_view(*date) : cell.numberDisplayText(number);
                        // noteFacts could not know this length: the part holds the column as
                        // numbers, and the text comes into being here.
                        facts.longestTexts[column] =
                            std::max<std::uint64_t>(facts.longestTexts[column], text.size());
                        appendTextCellJson(out, text);
                    } else if (from.date) {
                        // The conversion needs the number itself, so the encoded form cannot be
                        // reused for such a column.
                        appendNumberCellJson(out, from.date->apply(cell.number()));
                    } else if (!cell.encodedNumber().empty()) {
                        // The number's encoded text is copied as it stands, which saves formatting
                        // it again and cannot alter its digits. The braces close what
                        // numberCellHead opened.
                        out.append(numberCellHead);
                        out.append(cell.encodedNumber());
                        out.append("}}");
                    } else {
                        appendNumberCellJson(out, cell.number());
                    }
                    break;
                case Cell::Case::text:
                    appendTextCellJson(out, cell.text);
                    break;
                case Cell::Case::missing:
                    if (from.numbersAsTexts) {
                        appendTextCellJson(out, ""); // a text has no missing codes of its own
                    } else {
                        // The text of a missing cell is its code, so a code beyond the plain
                        // system-missing one survives the stacking.
                        appendMissingCellJson(out, cell.text);
                    }
                    break;
                }
            }
            out.append(']');
            spool.commitRecord();
        }
        rowsCopied(scanner.rowsRead());
    }

    const AppendPlan& plan;
    std::size_t file;
    const DataTable& part;
    RowSpool& spool;
    ColumnFacts& facts;
    std::vector<DateDisplay> dates;
};

// How far the stacking has come, told from the thread copying rows and the one reading ahead,
// never at once: each file's share is its bytes, nine tenths of it its reading.
class StackProgress {
public:
    StackProgress(const ProgressObserver& observer, std::span<const std::filesystem::path> files)
        : observer(observer), files(files), done(files.size(), 0) {
        // Sizes are taken once, so the weights and their total stay fixed while the files are
        // worked on.
        for (const std::filesystem::path& file : files) {
            sizes.push_back(static_cast<double>(sizeOf(file)));
            totalBytes += sizes.back();
        }
    }

    void read(std::size_t file, double fraction) { tell(file, 0.9 * fraction, 0); }
    // A file that is read and half copied stands at 0.9 + 0.1 * 0.5 = 0.95 of its share.
    void copied(std::size_t file, double fraction, std::int64_t rows) {
        tell(file, 0.9 + 0.1 * fraction, rows);
    }
    // The file the stacking waits for now, which a failure from here on is about.
    void waitingFor(std::size_t file) {
        const std::lock_guard lock(guard);
        current = file;
        report(file);
    }
    void finished(std::size_t file, std::int64_t rows) {
        const std::lock_guard lock(guard);
        // The file's rows move from rowsNow to rowsBefore in one locked step, so no report counts
        // them twice. Nothing is told here; the next waitingFor or tell shows it.
        done[file] = 1;
        rowsBefore += rows;
        rowsNow = 0;
    }

private:
    void tell(std::size_t file, double fraction, std::int64_t rows) {
        // The lock is held while the observer runs, so the two threads cannot call it at once; a
        // slow observer therefore delays both copying and reading.
        const std::lock_guard lock(guard);
        done[file] = fraction;
        // Reading ahead moves the fraction, but must not reset the row count of the file being
        // copied. The report likewise names the current file, not the one read ahead.
        if (file == current) {
            rowsNow = rows;
        }
        report(current);
    }
    void report(std::size_t file) {
        if (!observer) {
            return;
        }
        // With files of 300 and 100 bytes, the first finished and the second half read, this gives
        // (300 + 0.45 * 100) / 400 = 0.8625.
        double bytes = 0;
        for (std::size_t i = 0; i < done.size(); ++i) {
            bytes += done[i] * sizes[i];
        }
        observer(Progress::counted(bytes / totalBytes, rowsBefore + rowsNow, 0, files[file]));
    }

    const ProgressObserver& observer;
    std::span<const std::filesystem::path> files;
    std::vector<double> sizes;
    std::vector<double> done;
    double totalBytes = 0;
    std::size_t current = 0;
    std::int64_t rowsBefore = 0;
    std::int64_t rowsNow = 0;
    std::mutex guard;
};

} // namespace

std::vector<AppendSource> readAppendSources(std::span<const std::filesystem::path> files,
                                            const ProgressObserver& progress, std::stop_token stop,
                                            const HelperOptions& reader) {
    HelperOptions dictionaryOnly = reader;
    // Set on a copy, so the caller's other reading options still apply.
    dictionaryOnly.dictionaryOnly = true;
    const std::vector<std::string> names = sourceNames(files);
    std::vector<AppendSource> sources;
    sources.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (progress) {
            const auto count = static_cast<std::int64_t>(files.size());
            // Told before the file is opened, so four files report 0, 0.25, 0.5 and 0.75; a final
            // 1 is not sent.
            progress(Progress::counted(static_cast<double>(i) / static_cast<double>(count),
                                       static_cast<std::int64_t>(i), count, files[i]));
        }
        // Each table lives for one turn of the loop, so only one of the files is held at a time.
        auto table = namingFailures(
            files[i], [&] { return DataTable::open(files[i], {}, stop, dictionaryOnly); });
        sources.push_back({names[i], table->wholeDictionary()});
    }
    return sources;
}

std::shared_ptr<const DataTable> stackFiles(std::span<const std::filesystem::path> files,
                                            const AppendPlan& plan, std::string name,
                                            const ProgressObserver& progress, std::stop_token stop,
                                            const HelperOptions& reader) {
    if (const std::string refusal = plan.refusal(); !refusal.empty()) {
        throw orvo::OrvoError(refusal);
    }
    // PartCopier uses the file's index in plan.files and in every column's parts, so both lists
    // must have the same length.
    if (files.size() != plan.files.size()) {
        throw orvo::OrvoError("The files to append are not the ones planned.");
    }
    const std::size_t columns = plan.dictionary.variables.size();
    RowSpool spool(orvo::temporaryDirectory());
    ColumnFacts facts(columns);
    StackProgress told(progress, files);
    std::uint64_t replacedBytes = 0;
    // The next file is read while this one's rows are copied: the reader is a process of its
    // own, so on two cores the copying costs next to nothing. A failure or a stop here stops
    // that read before its future waits for it.
    std::stop_source cancel;
    // Passes the caller's stop on to the reader. A separate source is needed because leaving this
    // function early must also stop the reader, and a stop_token cannot request that.
    std::stop_callback forward(stop, [&cancel] { cancel.request_stop(); });
    const auto readAhead = [&](std::size_t file) {
        // The index is captured by value because the parameter is gone by the time the thread
        // runs; the rest is captured by reference and must outlive the task.
        return std::async(std::launch::async, [&, file] {
            return namingFailures(files[file], [&] {
                return DataTable::open(
                    files[file],
                    [&, file](const Progress& step) { told.read(file, step.fraction); },
                    cancel.get_token(), reader);
            });
        });
    };
    std::future<std::shared_ptr<const DataTable>> next;
    // Declared after next, and so destroyed before it: the stop is requested first, then the
    // future's destructor waits for the thread. In the other order an error would wait for a whole
    // file to be read. What the task refers to was declared earlier and is still alive during that
    // wait.
    struct StopOnExit {
        std::stop_source& source;
        ~StopOnExit() { source.request_stop(); }
    } stopOnExit{cancel};
    if (!files.empty()) {
        next = readAhead(0);
    }
    for (std::size_t file = 0; file < files.size(); ++file) {
        told.waitingFor(file);
        // A failure on the reading thread is thrown again here, so it surfaces at that file's
        // turn, after the files before it were copied.
        std::shared_ptr<const DataTable> part = next.get();
        // Started only after the previous read was taken, so no more than one read runs at a time.
        if (file + 1 < files.size()) {
            next = readAhead(file + 1);
        }
        replacedBytes += part->textDecoding().replacedBytes;
        // At least 1, so that a file without rows does not divide 0 by 0 in the progress below.
        const auto rowCount = std::max<std::int64_t>(part->rowCount(), 1);
        PartCopier(plan, file, *part, spool, facts).copy(stop, [&](std::int64_t rows) {
            told.copied(file, static_cast<double>(rows) / static_cast<double>(rowCount), rows);
        });
        told.finished(file, part->rowCount());
    }
    spool.flush();
    TableDictionary dictionary = plan.dictionary;
    // Without measurements from every part, the plan's dictionary goes on as it is and no width is
    // claimed.
    if (facts.known) {
        if (plan.sourceColumn) {
            const std::size_t source = *plan.sourceColumn;
            // The parts do not measure the source variable, so its facts are set here: file
            // numbers are whole, and a text must hold the longest planned name.
            facts.wholeNumberBits[source] = 32;
            for (const std::string& file : plan.files) {
                facts.longestTexts[source] =
                    std::max<std::uint64_t>(facts.longestTexts[source], file.size());
            }
        }
        // Each column keeps the fact that fits its kind: a numeric one has its text length
        // cleared, a text one its whole-number bits.
        for (std::size_t column = 0; column < columns; ++column) {
            (dictionary.variables[column].isNumeric() ? facts.longestTexts
                                                      : facts.wholeNumberBits)[column] = 0;
        }
        dictionary.longestTexts = std::move(facts.longestTexts);
        dictionary.wholeNumberBits = std::move(facts.wholeNumberBits);
    }
    return std::make_shared<const DataTable>(std::move(name), std::move(dictionary),
                                             std::move(spool), std::nullopt,
                                             TextDecoding{reader.encoding, replacedBytes});
}

void refuseStackingOntoSource(const std::filesystem::path& destination,
                              std::span<const std::filesystem::path> files) {
    // The comparison is made with the resolved target, while the error names the destination as
    // the caller gave it.
    const std::filesystem::path target = resolveExportDestination(destination, std::nullopt);
    struct stat written {};
    if (::stat(target.c_str(), &written) != 0) {
        return; // a new file
    }
    for (const std::filesystem::path& file : files) {
        struct stat source {};
        // Device and inode are compared rather than paths, as one file can have many spellings. A
        // source that cannot be examined is passed over here.
        if (::stat(file.c_str(), &source) == 0 && source.st_dev == written.st_dev &&
            source.st_ino == written.st_ino) {
            throw orvo::OrvoError(orvo::aboutFile("Cannot write", destination) +
                                      ": it is one of the files being appended.",
                                  destination);
        }
    }
}

} // namespace lumetra
