/*
 * Writes the chosen rows and columns of a table as a statistics file by streaming them over a
 * socket to a helper process, which does the actual writing. The longest texts are surveyed first,
 * because the plan needs them to set the widths; the plan then drives all that follows. The helper
 * is sent the dictionary, the long texts if there are any, batches of encoded rows and an end
 * mark, in that order. RowEncoder shapes each cell by its planned column and counts in the plan's
 * report what the target cannot hold. Only after the socket is closed is the helper's own report
 * read, and its row count must match the plan before the finished report is returned.
 */
#include "LumetraCore/convert/StatisticalFileWriter.h"

#include "LumetraCore/convert/ConversionPlan.h"
#include "LumetraCore/helper/HelperProcess.h"
#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/helper/RequestChannel.h"
#include "LumetraCore/helper/WriteRequest.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/spool/RowScanner.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <poll.h>
#include <sys/socket.h>
#include <unordered_map>

namespace lumetra {

namespace {

using namespace helperProtocol;
using writeRequest::Request;
using writeRequest::RowBatch;

// Compared after a whole row has been appended, so a batch can exceed this by part of a row, and a
// row is not split between two batches.
constexpr std::size_t rowBatchBytes = 1 << 20;

// Ends the pass over the rows when the writer has stopped taking them.
struct WriterGone {};

// Visits the rows written, in order, with each one's position among them.
template <typename Visit> void scanRows(const StatisticalFileRequest& request, Visit&& visit) {
    RowScanner scanner = request.rows != nullptr ? RowScanner(request.table.spool(), *request.rows)
                                                 : RowScanner(request.table.spool());
    while (const std::vector<CellView>* cells = scanner.next()) {
        // A stop request is looked for once every 512 rows, at row 512, 1024 and so on, which
        // keeps the check out of most iterations.
        if ((scanner.rowsRead() & 511) == 0 && request.stop.stop_requested()) {
            throw OperationCancelled();
        }
        // rowsRead() already counts the row in hand, so the first row gets position 0. With a row
        // selection this is the place in the selection, not in the table.
        visit(*cells, scanner.rowsRead() - 1);
    }
}

bool anyText(const DataTable& table, const std::vector<std::size_t>& columns) {
    for (std::size_t column : columns) {
        if (!table.variables()[column].isNumeric()) {
            return true;
        }
    }
    return false;
}

// The first pass: the longest text of each text column, which the target's widths need
// before its first row.
std::vector<ColumnSurvey> surveyColumns(const StatisticalFileRequest& request) {
    // Runs parallel to request.columns, not to the table's variables. A numeric column keeps a
    // longest text of 0.
    std::vector<ColumnSurvey> survey(request.columns.size());
    if (!anyText(request.table, request.columns)) {
        return survey;
    }
    // The reader measures them as it reads: no pass over the rows then.
    const std::vector<std::uint64_t>& measured = request.table.longestTexts();
    // One measure per table variable is needed to use the reader's figures; otherwise the rows are
    // scanned below. With a row selection these figures may be larger than the selected rows need,
    // but not too small for them.
    if (measured.size() == request.table.variables().size()) {
        for (std::size_t i = 0; i < request.columns.size(); ++i) {
            // Translates from table order to request order: with columns {4, 1}, survey[0] takes
            // measured[4] and survey[1] takes measured[1].
            survey[i].longestText = measured[request.columns[i]];
        }
        return survey;
    }
    scanRows(request, [&](const std::vector<CellView>& cells, std::int64_t) {
        for (std::size_t i = 0; i < request.columns.size(); ++i) {
            const CellView& cell = cells[request.columns[i]];
            // A missing cell can also carry text, namely its code, which must not count towards
            // the width.
            if (cell.kind == Cell::Case::text) {
                survey[i].longestText =
                    std::max<std::uint64_t>(survey[i].longestText, cell.text.size());
            }
        }
    });
    return survey;
}

// Turns table cells into the values of a row batch. sendLongTexts() has to run to its end before
// the first append(), since rows refer to long texts by the numbers it hands out. Both the table
// and the plan are held by reference and must outlive the encoder.
class RowEncoder {
public:
    RowEncoder(const DataTable& table, ConversionPlan& plan) : table(table), plan(plan) {}

    // Every distinct text of the strL columns, numbered in the order sent.
    void sendLongTexts(RequestChannel& channel, const StatisticalFileRequest& request,
                       bool& writerGone) {
        bool any = false;
        for (const ColumnConversion& column : plan.columns) {
            any = any || column.storage == TargetStorage::longText;
        }
        if (!any) {
            return;
        }
        // ReadStat writes no empty strL of its own, so empty and missing cells share one.
        longTexts.emplace(std::string(), 0);
        // The empty text goes out first so that its place in the sending order is 0, the number
        // the append methods use for empty and missing cells.
        writerGone = !channel.send(Request::longText, {});
        scanRows(request, [&](const std::vector<CellView>& cells, std::int64_t) {
            for (const ColumnConversion& column : plan.columns) {
                const CellView& cell = cells[column.column];
                // After a failed send the remaining cells are passed over, and the caller learns
                // of it through writerGone.
                if (writerGone || column.storage != TargetStorage::longText ||
                    cell.kind != Cell::Case::text) {
                    continue;
                }
                // The size is taken before the insertion, so it is the next free number. After the
                // empty text, the cells "a", "b", "a" get 1, 2 and 1, and "a" is sent once.
                auto [found, added] = longTexts.try_emplace(
                    std::string(cell.text), static_cast<std::uint32_t>(longTexts.size()));
                if (added && !channel.send(Request::longText, found->first)) {
                    writerGone = true;
                }
            }
        });
    }

    void append(const std::vector<CellView>& cells, RowBatch& out) {
        // Each planned column puts exactly one value into the batch, whatever the cell holds.
        // Skipping one would shift the later values of the row into the wrong columns.
        for (ColumnConversion& column : plan.columns) {
            const CellView& cell = cells[column.column];
            switch (cell.kind) {
            case Cell::Case::number:
                appendNumber(column, cell, out);
                break;
            case Cell::Case::text:
                appendText(column, cell, out);
                break;
            case Cell::Case::missing:
                appendMissing(column, cell.text, out);
                break;
            }
        }
    }

private:
    // A change is an index into the report's list of changes; a negative one means that the column
    // has nothing to report, and the cell is not counted.
    void count(int change) {
        if (change >= 0) {
            ++plan.report.changes[static_cast<std::size_t>(change)].cells;
        }
    }

    // Counts a cell whose value the source defines as missing when the target loses that
    // definition. The value itself is still written by the caller.
    void countUserMissing(ColumnConversion& column, const CellView& cell) {
        if (column.dropsUserMissing && table.variables()[column.column].isMissing(cell.toCell())) {
            count(column.userMissingChange);
        }
    }

    void appendNumber(ColumnConversion& column, const CellView& cell, RowBatch& out) {
        if (column.storage == TargetStorage::longText) {
            out.longText(0); // the empty one
            return;
        }
        if (column.storage == TargetStorage::text) {
            out.missing();
            return;
        }
        double value = cell.number();
        // Codes are compared with the value as the table holds it, before any date conversion. A
        // match returns at once, so a tagged cell is not also counted as a dropped, dated or
        // out-of-range one.
        for (const auto& [code, tag] : column.userMissingTags) {
            if (value == code) {
                out.tagged(tag);
                count(column.userMissingTagChange);
                return;
            }
        }
        countUserMissing(column, cell);
        if (column.date) {
            value = column.date->apply(value);
            count(column.dateChange);
            // The upper bound is exclusive: 86399999 passes and 86400000 is counted. The test is
            // negated so that a NaN is counted too. Counting does not alter the value.
            if (column.clockChange >= 0 && !(value >= 0 && value < 86400000)) {
                count(column.clockChange);
            }
        }
        // Checked after the date conversion, because the limit applies to the number that would be
        // stored. A value equal to the limit is kept; a larger one, or a NaN, is written as
        // missing.
        if (column.rangeChange >= 0 && !(std::fabs(value) <= column.rangeLimit)) {
            count(column.rangeChange);
            out.missing();
            return;
        }
        out.number(value);
    }

    void appendText(ColumnConversion& column, const CellView& cell, RowBatch& out) {
        if (column.storage != TargetStorage::text && column.storage != TargetStorage::longText) {
            out.missing();
            return;
        }
        countUserMissing(column, cell);
        if (column.storage == TargetStorage::longText) {
            // at() throws for an unknown text. None is expected, because sendLongTexts() visited
            // the same rows and columns.
            out.longText(longTexts.at(std::string(cell.text)));
            return;
        }
        std::string_view text = cell.text;
        // The limit is in bytes, as is size(). Since the text is longer than the limit, text[end]
        // below is inside it.
        if (text.size() > column.textLimit) {
            // Cut at a character's start, never inside one.
            std::size_t end = column.textLimit;
            // A byte of the form 10xxxxxx continues a UTF-8 character. With a limit of 2, "aé" (3
            // bytes) would be cut before the second byte of "é", so end moves back to 1 and "a"
            // remains.
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                --end;
            }
            text = text.substr(0, end);
            count(column.cutChange);
        }
        out.text(text);
    }

    void appendMissing(ColumnConversion& column, std::string_view code, RowBatch& out) {
        if (column.storage == TargetStorage::longText) {
            out.longText(0); // the empty one
            return;
        }
        const bool tagged =
            code.size() == 2 && code[0] == '.' && std::isalpha(static_cast<unsigned char>(code[1]));
        // A plain "." loses nothing and is not counted. For ".B" a column that keeps tags gets the
        // tag 'b'; in other columns the cell is counted and becomes a plain missing value.
        if (code != ".") {
            if (tagged && column.keepsTags) {
                out.tagged(static_cast<char>(std::tolower(static_cast<unsigned char>(code[1]))));
                return;
            }
            count(column.tagChange);
        }
        out.missing();
    }

    const DataTable& table;
    ConversionPlan& plan;
    // Maps each long text to the number it was sent under; 0 is the empty text.
    std::unordered_map<std::string, std::uint32_t> longTexts;
};

constexpr std::string_view writerStoppedCause = "the helper stopped unexpectedly";

} // namespace

ConversionReport writeStatisticalFile(const StatisticalFileRequest& request) {
    const std::string_view verb = "Cannot write";
    const std::vector<ColumnSurvey> survey = surveyColumns(request);
    ConversionPlan plan = [&] {
        try {
            return planConversion(request.table, request.columns, survey, request.format,
                                  request.transport, request.weight, request.tagUserMissing);
        } catch (const orvo::OrvoError& error) {
            // What the target cannot hold is a cause: the sentence names the file it was for.
            throw orvo::OrvoError(std::string(verb) + " " +
                                      orvo::quotedFileName(request.outputName) + ": " +
                                      error.what(),
                                  request.outputName);
        }
    }();
    // The planned count must describe the selection, since the helper's count is compared with it
    // at the end.
    if (request.rows != nullptr) {
        plan.dictionary.rowCount = request.rows->size();
    }

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        orvo::throwFileError(verb, request.outputName);
    }
    orvo::FileHandle ours(ends[0]);
    orvo::FileHandle theirs(ends[1]);
    HelperProcess writer(
        request.process,
        {std::string(writeModeArgument), std::string(statisticalFormatName(request.format))},
        {{theirs.descriptor(), inputSlot}, {request.output, spoolSlot}}, reportSlot,
        std::string(verb), request.outputName);
    // Were this copy kept open, the socket would still have a reader after the helper's death, and
    // a send would wait instead of failing. Nothing is received over this socket, so its reading
    // side is shut as well.
    theirs.close();
    ::shutdown(ours.descriptor(), SHUT_RD);

    RequestChannel channel(ours.descriptor(), request.stop, request.process.stallTimeout);
    bool writerGone = false;
    try {
        writerGone =
            !channel.send(Request::dictionary, writeRequest::encodeDictionary(plan.dictionary));
        // The dictionary has already been encoded, and the encoder changes only the counts in the
        // plan's report.
        RowEncoder encoder(request.table, plan);
        if (!writerGone) {
            encoder.sendLongTexts(channel, request, writerGone);
        }
        if (!writerGone) {
            RowBatch batch;
            scanRows(request, [&](const std::vector<CellView>& cells, std::int64_t index) {
                encoder.append(cells, batch);
                if (batch.size() >= rowBatchBytes) {
                    if (!channel.send(Request::rows, batch.payload())) {
                        // scanRows() has no early exit, so an exception ends the pass.
                        throw WriterGone(); // it says why in its report, read below
                    }
                    batch.clear();
                }
                // The row may still be waiting in the batch here, so this call tells of progress,
                // not of a row stored in the file.
                if (request.rowWritten) {
                    request.rowWritten(index);
                }
            });
            // Sends what is left below the batch size. The end mark is sent only if those rows
            // were taken.
            writerGone =
                !channel.send(Request::rows, batch.payload()) || !channel.send(Request::end, {});
        }
    } catch (const WriterGone&) {
        writerGone = true;
    } catch (const HelperStalled&) {
        // A stalled helper is killed instead of being asked for its report.
        writer.kill();
        writer.fail("the helper stopped answering");
    }
    ours.close(); // the writer sees the end of the request, whatever it was
    // Must come after the close: a helper still waiting for input would not finish while this side
    // waits for its answer.
    const WriterReport answer = writer.collectWriterReport(request.stop, writerStoppedCause);
    if (answer.failure) {
        // The writer's only file is the one it writes: its system errors (a full disk, a file
        // too large) are that file's, and keep their code so that they read as every other
        // target's do.
        if (answer.failure->isSystemError) {
            throw orvo::SystemError(
                std::error_code(answer.failure->errorNumber, std::generic_category()),
                orvo::aboutFile(verb, request.outputName), request.outputName, request.outputKind);
        }
        writer.fail(*answer.failure);
    }
    // A helper that reports no failure must still have taken the whole request and written every
    // row: 999 rows out of 1000 planned is a failure.
    if (writerGone || answer.rowsWritten != plan.dictionary.rowCount) {
        writer.fail(writerStoppedCause);
    }
    return plan.finishedReport();
}

} // namespace lumetra
