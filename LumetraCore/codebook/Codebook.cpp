/*
 * Builds the codebook page in a staging folder and then moves it to its destination or copies it
 * to an open descriptor. The chosen columns are read in passes sized by a memory budget; the
 * figures of each pass are turned at once into contents rows and variable entries, which go to two
 * part files. When the passes are done, the page is put together from the head, the contents part,
 * the entries part and a footer. Stop requests are checked between steps and end the work with
 * OperationCancelled, before the destination is touched.
 */
#include "LumetraCore/codebook/Codebook.h"

#include "LumetraCore/chart/ChartLayout.h"
#include "LumetraCore/codebook/CodebookEntry.h"
#include "LumetraCore/codebook/CodebookStyle.h"
#include "LumetraCore/export/ExportDestination.h"
#include "LumetraCore/export/StagingDirectory.h"
#include "LumetraCore/export/TextSink.h"
#include "LumetraCore/model/HtmlText.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/open/SourceSniffer.h"
#include "LumetraCore/table/ResponseSetTable.h"
#include "OrvoKit/AtomicFile.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/TemporaryDirectory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <thread>
#include <unistd.h>

namespace lumetra::Codebook {

namespace {

// What the values of one column cost while its figures are computed: every valid number and
// its weight, and the frequency table's entries (at most 1,001).
std::size_t bytesPerColumn(std::int64_t rows) {
    // A negative row count is taken as 0, since the cast to an unsigned type would otherwise make
    // it enormous.
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(rows, 0));
    // Sixteen bytes per row for a number and its weight, up to 1,001 table entries at 2 * 160
    // bytes, and a fixed 4,096. A million rows give 16,000,000 + 320,320 + 4,096 = 16,324,416
    // bytes, so the 512 MiB budget holds 32 such columns in a pass.
    return count * 16 + std::min<std::size_t>(count, 1001) * 2 * 160 + 4096;
}

// The columns one pass holds at once.
constexpr std::size_t passBudget = std::size_t{512} << 20;

// Given in UTC and marked so, which makes the text independent of the time zone of the machine.
// gmtime_r fills the caller's own struct, not a buffer shared between threads.
std::string nowText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

// Names the format from the file's first bytes. An unknown, unreadable or empty file gives an
// empty text and no error: appendFact then leaves the line out, and the codebook is still made.
std::string formatOf(const std::filesystem::path& file) {
    if (file.empty()) {
        return {};
    }
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return {};
    }
    char bytes[sniffedByteCount];
    const ssize_t got = ::read(descriptor, bytes, sizeof bytes);
    ::close(descriptor);
    return got > 0 ? sourceFormatText({bytes, static_cast<std::size_t>(got)}) : std::string();
}

std::string rowsText(std::int64_t count) {
    return groupedCount(count) + (count == 1 ? " row" : " rows");
}

// Writes one table per response set, counted over the same row order and weight as the rest of the
// codebook. Each set is counted on its own here, after the passes over the columns, so the stop
// token is handed on to every count.
void appendResponseSets(std::string& out, const DataTable& table, const ExportColumns& columns,
                        std::stop_token stop) {
    if (table.responseSets().empty()) {
        return;
    }
    out += "<h3>Multiple-response sets</h3>";
    for (const ResponseSet& set : table.responseSets()) {
        const ResponseSetTable counts =
            responseSetTable(table, set, stop, columns.rowOrder(), columns.weight());
        out += "<p><span class=\"name\">";
        appendHtml(out, set.name);
        out += "</span> ";
        appendHtml(out, set.label);
        out += " <span class=\"note\">(";
        appendHtml(out, set.kind == ResponseSet::Kind::dichotomies
                            ? "dichotomies counting " + set.countedValue
                            : std::string("categories"));
        out += "; ";
        for (std::size_t i = 0; i < set.variables.size(); ++i) {
            // The comma goes before each name but the first, so the list has none at its end.
            appendHtml(out, (i > 0 ? ", " : "") + set.variables[i]);
        }
        out += ")</span></p><table><thead><tr><th>Answer</th><th>Label</th>"
               "<th class=\"n\">Count</th><th class=\"n\">Percent of responses</th>"
               "<th class=\"n\">Percent of cases</th></tr></thead><tbody>";
        char percent[64];
        for (const ResponseCount& answer : counts.answers) {
            out += "<tr><td class=\"name\">";
            appendHtml(out, answer.answer);
            out += "</td><td>";
            appendHtml(out, answer.label);
            out += "</td><td class=\"n\">" + amountText(answer.count) + "</td>";
            std::snprintf(percent, sizeof percent,
                          "<td class=\"n\">%.1f</td><td class=\"n\">%.1f</td>",
                          answer.percentOfResponses, answer.percentOfCases);
            out += percent;
            out += "</tr>";
        }
        // With no responses there is nothing to take a share of, so a dash stands in place of
        // 100.0. The last cell stays empty because one case may give several answers, and the
        // shares of cases need not add up to 100.
        out += "<tr><th>Total</th><td></td><td class=\"n\">" + amountText(counts.responses) +
               "</td><td class=\"n\">" + (counts.responses > 0 ? "100.0" : "\u2014") +
               "</td><td></td></tr></tbody></table>";
        out += "<p class=\"note\">" + amountText(counts.cases) +
               " cases gave at least one answer.</p>";
    }
}

// Writes the facts about the file as a whole. Facts are passed to appendFact even when they may be
// empty, because it drops those without a value.
void appendFileSection(std::string& out, const DataTable& table, const ExportColumns& columns,
                       const CodebookSource& source, std::stop_token stop) {
    out += "<section class=\"file\"><dl class=\"facts\">";
    appendFact(out, "Format", formatOf(source.file));
    const std::string& chosen = table.textDecoding().encoding;
    // An encoding picked by the user is shown beside the declared one, as in "windows-1252
    // (chosen; the file declares UTF-8)". Without a choice the declared one stands alone.
    appendFact(out, "Encoding",
               chosen.empty() ? table.fileEncoding()
                              : chosen + " (chosen" +
                                    (table.fileEncoding().empty()
                                         ? std::string(")")
                                         : "; the file declares " + table.fileEncoding() + ")"));
    appendFact(out, "File label", table.fileLabel());
    appendFact(out, "Data set", table.tableName());
    std::string rows = rowsText(table.rowCount());
    // A null row order means that all rows are shown in file order. Otherwise the text becomes,
    // for example, "1,200 of 5,000 rows where age > 30"; the condition is mentioned just in this
    // case.
    if (columns.rowOrder() != nullptr) {
        rows = groupedCount(std::ssize(*columns.rowOrder())) + " of " + rows;
        if (!source.condition.empty()) {
            rows += " where " + source.condition;
        }
    }
    appendFact(out, "Rows", rows);
    std::string variables = groupedCount(static_cast<std::int64_t>(table.variables().size())) +
                            (table.variables().size() == 1 ? " variable" : " variables");
    // The numbers of variables are compared, not their order: showing all of them in another order
    // still reads as the plain count.
    if (columns.indices().size() != table.variables().size()) {
        variables =
            groupedCount(static_cast<std::int64_t>(columns.indices().size())) + " of " + variables;
    }
    appendFact(out, "Variables", variables);
    // The weight is an index into the table's variables, not into the shown columns, so the
    // weighting variable is named even when it is not among those shown.
    if (auto weight = columns.weight()) {
        appendFact(out, "Weighted by",
                   "\u201C" + table.variables()[*weight].name + "\u201D" +
                       (columns.weightChosen() ? " (chosen for this codebook)" : ""));
    } else if (table.fileWeight()) {
        // Tells the reader that the counts are unweighted although the file itself names a weight.
        appendFact(out, "Weight",
                   "none (the file weights by \u201C" +
                       table.variables()[*table.fileWeight()].name + "\u201D)");
    }
    for (const Attribute& attribute : table.fileAttributes()) {
        if (attribute.isInternal()) {
            continue;
        }
        appendFact(out, attribute.name, attributeValuesText(attribute));
    }
    out += "</dl>";
    if (!table.documents().empty()) {
        out += "<h3>Documents</h3><pre class=\"documents\">";
        for (const std::string& line : table.documents()) {
            appendHtml(out, line);
            // The block is preformatted, so the line breaks of the documents have to be written
            // out.
            out += '\n';
        }
        out += "</pre>";
    }
    appendResponseSets(out, table, columns, stop);
    out += "</section>\n";
}

// The figures of these columns. Many rows are read by several passes side by side, each over
// its share of the columns: the spool is read once per pass, but the numbers are parsed and
// counted on every core there is. The figures are those of one pass.
std::vector<VariableStatistics> figuresOf(const DataTable& table,
                                          std::span<const std::size_t> chunk,
                                          const ExportColumns& columns, std::stop_token stop,
                                          const ProgressObserver& progress) {
    // hardware_concurrency may return 0 when the number is not known; one core is assumed then.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t passes = std::min<std::size_t>({cores, chunk.size(), 4});
    // One column, no columns or fewer than 65,536 rows are read by a single pass on the calling
    // thread.
    if (passes < 2 || columns.rowCount() < 65536) {
        return table.statistics(chunk, stop, columns.rowOrder(), columns.weight(), progress);
    }
    std::vector<std::future<std::vector<VariableStatistics>>> running;
    // Rounded up, so that the shares cover every column: 10 columns over 4 passes give 3, 3, 3 and
    // 1. Rounding can also leave fewer passes than planned, as 5 columns over 4 give 2, 2 and 1.
    const std::size_t share = (chunk.size() + passes - 1) / passes;
    for (std::size_t first = 0; first < chunk.size(); first += share) {
        const auto part = chunk.subspan(first, std::min(share, chunk.size() - first));
        // The tasks hold references to this function's parameters. That holds even when one of
        // them throws, because the destructor of a future made by std::async waits for its task,
        // so none outlives this call.
        running.push_back(std::async(std::launch::async, [&, part, first] {
            return table.statistics(part, stop, columns.rowOrder(), columns.weight(),
                                    first == 0 ? progress : ProgressObserver{});
        }));
    }
    std::vector<VariableStatistics> all;
    all.reserve(chunk.size());
    // The futures are read in the order they were started, not as they finish, so figure i still
    // belongs to column i of the chunk. get() also rethrows what a pass threw.
    for (auto& pass : running) {
        for (VariableStatistics& figures : pass.get()) {
            all.push_back(std::move(figures));
        }
    }
    return all;
}

// Appends what a staged part holds to the page, a buffer at a time.
void appendPart(TextSink& page, const std::filesystem::path& part) {
    const int descriptor = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        orvo::throwFileError("Cannot read the codebook\u2019s working copy", part);
    }
    std::string buffer(1 << 20, '\0');
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
        if (got < 0) {
            // Kept before the close, which may itself change errno.
            const int error = errno;
            ::close(descriptor);
            orvo::throwFileError(error, "Cannot read the codebook\u2019s working copy", part);
        }
        if (got == 0) {
            break;
        }
        page.write({buffer.data(), static_cast<std::size_t>(got)});
    }
    ::close(descriptor);
}

// Builds the page in the staging folder and returns its path there.
std::filesystem::path buildPage(const DataTable& table, const StagingDirectory& staging,
                                const ExportOptions& options, const CodebookSource& source,
                                const ProgressObserver& progress, std::stop_token stop) {
    const ExportColumns columns(table, options);
    const std::filesystem::path contentsPath = staging.path() / "contents.part";
    const std::filesystem::path entriesPath = staging.path() / "entries.part";
    const std::filesystem::path pagePath = staging.path() / "codebook.html";

    const std::vector<std::size_t>& shown = columns.indices();
    // At least one column per pass, even when a single one is larger than the budget; otherwise
    // the work would not advance.
    const std::size_t perPass =
        std::max<std::size_t>(1, passBudget / bytesPerColumn(columns.rowCount()));
    // Rounded up: 70 columns at 32 a pass take 3 passes of 32, 32 and 6. With no columns there is
    // still one pass, over an empty chunk, which writes no entries.
    const std::size_t passes = std::max<std::size_t>(1, (shown.size() + perPass - 1) / perPass);
    {
        // Two files, because a variable's contents row and its entry are made together from the
        // same figures but stand far apart on the page. Neither list has to be held in memory.
        TextSink contents(contentsPath);
        TextSink entries(entriesPath);
        std::string html;
        for (std::size_t pass = 0; pass < passes; ++pass) {
            const std::size_t first = pass * perPass;
            const std::size_t count = std::min(perPass, shown.size() - first);
            const std::span<const std::size_t> chunk(shown.data() + first, count);
            const auto passProgress = [&](const Progress& step) {
                if (progress) {
                    // The passes fill the first 95 percent of the progress, leaving the rest for
                    // putting the page together. Halfway through the second of three passes it
                    // reports 0.95 * 1.5 / 3 = 0.475.
                    progress(
                        Progress::ofFraction(0.95 * (static_cast<double>(pass) + step.fraction) /
                                             static_cast<double>(passes)));
                }
            };
            const std::vector<VariableStatistics> statistics =
                figuresOf(table, chunk, columns, stop, passProgress);
            for (std::size_t i = 0; i < count; ++i) {
                // A wide table's entries take seconds to write: a stop is heard between them.
                if (i % 256 == 0 && stop.stop_requested()) {
                    throw OperationCancelled();
                }
                const std::size_t column = chunk[i];
                // The position counts on across passes. It becomes the anchor that links a
                // contents row to its entry, so starting again at 1 in each pass would give the
                // page duplicate anchors.
                const CodebookVariable entry{first + i + 1, table.variables()[column],
                                             table.sets()[column], statistics[i]};
                // Clearing the one string instead of making a new one lets its memory be used
                // again for the next variable.
                html.clear();
                appendContentsRow(html, entry);
                contents.write(html);
                html.clear();
                appendVariableEntry(html, entry);
                entries.write(html);
            }
            passProgress(Progress::ofFraction(1));
        }
        // Both parts are closed before appendPart opens them again by their paths.
        contents.close();
        entries.close();
    }
    if (stop.stop_requested()) {
        throw OperationCancelled();
    }

    std::string head = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<meta name=\"generator\" content=\"";
    appendHtml(head, source.maker);
    head += "\"><title>Codebook of ";
    appendHtml(head, table.source());
    head += "</title><style>";
    head += codebookStyle;
    head += "</style></head><body><header><h1>Codebook of \u201C";
    appendHtml(head, table.source());
    head += "\u201D</h1><p class=\"subtitle\">";
    appendHtml(head, table.fileLabel().empty() ? std::string() : table.fileLabel() + " \u00B7 ");
    appendHtml(head, "Made " + nowText() + " by " + source.maker);
    head += "</p></header>\n";
    appendFileSection(head, table, columns, source, stop);
    // The contents table is left open here: its rows come from the contents part, and its end is
    // written after them.
    head += "<nav class=\"contents\"><h2>Variables</h2><table><thead><tr><th class=\"n\">#</th>"
            "<th>Name</th><th>Label</th><th>Type</th><th>Distribution</th></tr></thead><tbody>\n";
    TextSink page(pagePath, head);
    appendPart(page, contentsPath);
    page.write("</tbody></table></nav>\n");
    appendPart(page, entriesPath);
    std::string tail = "<footer>";
    appendHtml(tail, "Made " + nowText() + " by " + source.maker + " from \u201C" + table.source() +
                         "\u201D.");
    tail += "</footer></body></html>\n";
    page.write(tail);
    page.close();
    // The last point at which a stop is heard: after this the caller moves or copies the page.
    if (stop.stop_requested()) {
        throw OperationCancelled();
    }
    return pagePath;
}

} // namespace

void write(const DataTable& table, const std::filesystem::path& destination,
           const ExportOptions& options, const CodebookSource& source,
           const ProgressObserver& progress, std::stop_token stop) {
    // Resolved first, so that an unsuitable destination is refused before any figures are
    // computed.
    const std::filesystem::path target = resolveExportDestination(destination, table.sourceFile());
    // Must live until the move is done, as the finished page lies in this folder.
    StagingDirectory staging(orvo::temporaryDirectory());
    orvo::moveFileAtomically(buildPage(table, staging, options, source, progress, std::move(stop)),
                             target);
    // Completion is reported after the move, when the page is really in its place.
    if (progress) {
        progress(Progress::ofFraction(1));
    }
}

void writeToStream(const DataTable& table, int descriptor, const ExportOptions& options,
                   const CodebookSource& source, const ProgressObserver& progress,
                   std::stop_token stop) {
    StagingDirectory staging(orvo::temporaryDirectory());
    const std::filesystem::path page =
        buildPage(table, staging, options, source, progress, std::move(stop));
    // The sink gets a duplicate of the descriptor, so closing it leaves the caller's own one open.
    TextSink output(orvo::FileHandle(::dup(descriptor)), {}, "Cannot write to standard output");
    appendPart(output, page);
    output.close();
}

} // namespace lumetra::Codebook
