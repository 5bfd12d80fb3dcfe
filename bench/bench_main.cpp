// lumetra-bench: times Lumetra's data path against a bare ReadStat parse of the same file.
//   lumetra-bench [--rows N] [--folder DIR] [--keep]
#include "LumetraCore/condition/RowCondition.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/table/ValueSearch.h"
#include "LumetraCore/view/RowFilter.h"
#include "LumetraCore/view/RowSort.h"
#include "bench/ChildMeasure.h"
#include "tools/LargeFile.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <chrono>
#include <fmt/format.h>
#include <functional>
#include <random>
#include <readstat.h>
#include <stdexcept>

namespace {

using namespace lumetra;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The three handlers return READSTAT_HANDLER_OK so that the parse goes on through the whole file;
// another value would stop it or skip a variable, and the floor would then cover less work than a
// real reader does.
int ignoreVariable(int, readstat_variable_t*, const char*, void*) {
    return READSTAT_HANDLER_OK;
}
int ignoreValueLabel(const char*, readstat_value_t, const char*, void*) {
    return READSTAT_HANDLER_OK;
}
int ignoreValue(int, readstat_variable_t*, readstat_value_t, void*) {
    return READSTAT_HANDLER_OK;
}

// The floor of any reader built on ReadStat: a parse whose handlers do nothing. All three are
// installed, because ReadStat 1.1.8 crashes parsing a .dta without a variable handler.
bench::Figures bareParse(const std::filesystem::path& file) {
    // The clock starts before the parser is made, so its set-up counts as part of the floor. The
    // unique_ptr frees the parser on the error path too.
    auto start = Clock::now();
    std::unique_ptr<readstat_parser_t, decltype(&readstat_parser_free)> parser(
        readstat_parser_init(), &readstat_parser_free);
    readstat_set_variable_handler(parser.get(), ignoreVariable);
    readstat_set_value_label_handler(parser.get(), ignoreValueLabel);
    readstat_set_value_handler(parser.get(), ignoreValue);
    const auto extension = file.extension();
    // .sav, .zsav and any extension not named here go to the SPSS parser, which reads both plain
    // and compressed files. The comparison is exact, so .DTA in capitals would be taken for SPSS.
    readstat_error_t result =
        extension == ".dta"        ? readstat_parse_dta(parser.get(), file.c_str(), nullptr)
        : extension == ".sas7bdat" ? readstat_parse_sas7bdat(parser.get(), file.c_str(), nullptr)
        : extension == ".xpt"      ? readstat_parse_xport(parser.get(), file.c_str(), nullptr)
                                   : readstat_parse_sav(parser.get(), file.c_str(), nullptr);
    if (result != READSTAT_OK) {
        throw std::runtime_error(readstat_error_message(result));
    }
    return {secondsSince(start)};
}

// Mean microseconds of row(i) over random rows drawn from [first, last).
double microsecondsPerRow(const DataTable& table, std::int64_t first, std::int64_t last) {
    // The fixed seed draws the same sequence in every run, so repeated runs read the same rows of
    // a table and their times can be compared.
    std::mt19937_64 dice(7);
    // The distribution includes both ends, hence last - 1. The range must hold at least one row:
    // first = 0 and last = 100 draw 0 to 99, while first = last would be undefined.
    std::uniform_int_distribution<std::int64_t> pick(first, last - 1);
    constexpr int reads = 2000;
    auto start = Clock::now();
    for (int i = 0; i < reads; ++i) {
        auto row = table.row(pick(dice));
        // The check also uses each row that was read, and stops a run that would otherwise report
        // the speed of reading nothing.
        if (row.empty()) {
            throw std::runtime_error("An empty row came back.");
        }
    }
    // Seconds become microseconds and are shared out over the reads: 0.01 s for 2000 reads is 5 µs
    // a row. Drawing the random numbers is included.
    return secondsSince(start) * 1e6 / reads;
}

bench::Figures openTable(const std::filesystem::path& file) {
    auto start = Clock::now();
    auto table = DataTable::open(file);
    // The time is taken before the random reads below, so those do not count as opening. They
    // still count towards the peak memory, which covers the child's whole life.
    double seconds = secondsSince(start);
    std::int64_t rows = table->rowCount();
    // At least one row, so that neither range is empty: 5 rows give a tenth of 1 and the ranges
    // [0, 1) and [4, 5). The first and the last tenth are timed apart to show whether a row's
    // position changes its cost.
    std::int64_t tenth = std::max<std::int64_t>(1, rows / 10);
    return {seconds, static_cast<double>(rows), microsecondsPerRow(*table, 0, tenth),
            microsecondsPerRow(*table, rows - tenth, rows)};
}

// Work on an opened table; the open itself is not timed.
bench::Figures timeOnTable(const std::filesystem::path& file,
                           const std::function<void(const DataTable&)>& work) {
    // When this runs in a measured child, the opening is outside the time but inside the peak
    // memory. The table is destroyed only after the time is taken.
    auto table = DataTable::open(file);
    auto start = Clock::now();
    work(*table);
    return {secondsSince(start)};
}

// The median of three.
double median(std::array<double, 3> values) {
    // values is a copy, so sorting leaves the caller's array in the order of the runs. Times of
    // 3.0, 1.0 and 2.0 give 2.0.
    std::sort(values.begin(), values.end());
    return values[1];
}

// One-shot questions about a few variables of the benchmark's .sav, each beside PSPP's answer to
// the same question (when PSPP is installed), run as interleaved pairs: the medians of 3 of the
// wall and processor times, the helpers' and PSPP's own included, and the peak memory.
void rowQuestions(const std::filesystem::path& folder, long rowCount,
                  const std::filesystem::path& cliPath) {
    // The row count in the name keeps files of different sizes apart, and the name is the one main
    // and appendWaves use, so a file left there is reused instead of written again.
    const auto path = folder / fmt::format("{}-bench.sav", rowCount);
    if (!std::filesystem::exists(path)) {
        // The file is written in a child so that the generator's memory does not swell this
        // process, whose size at a fork counts towards the child's peak. The empty Figures only
        // satisfy the signature.
        bench::measureInChild([&] {
            tools::writeLargeFile(path, tools::SourceKind::spssPlain, rowCount);
            return bench::Figures{};
        });
    }
    const std::filesystem::path pspp = "/usr/bin/pspp";
    const bool hasPspp = std::filesystem::exists(pspp);
    const std::string file = path.string();
    // Writes a script that opens the file and then runs the given commands, and returns the
    // command line that executes it with the output dropped. The name head gives bench-head.sps.
    // The scripts are written while the questions are being built, whether PSPP is installed or
    // not.
    const auto syntax = [&](std::string_view name, const std::string& commands) {
        const auto script = folder / fmt::format("bench-{}.sps", name);
        std::FILE* out = std::fopen(script.c_str(), "w");
        if (out == nullptr) {
            throw std::runtime_error("Cannot write " + script.string());
        }
        std::fputs(fmt::format("GET FILE='{}'.\n{}", file, commands).c_str(), out);
        std::fclose(out);
        return std::vector<std::string>{pspp.string(), "-o", "/dev/null", script.string()};
    };
    const auto parquet = folder / "bench-question.parquet";
    // theirsName decides how a question is treated as well as what the last column says: the text
    // PSPP makes it depend on PSPP being installed, while any other text lets it run regardless.
    struct Question {
        std::string name;
        std::vector<std::string> ours;
        std::vector<std::string> theirs; // PSPP's, or another of ours to compare with
        std::string theirsName;
    };
    const std::string cli = cliPath.string();
    // A pair put to PSPP must ask the same thing in both languages: the label Level 3 of n1 is
    // code 3 in the PSPP syntax, and the minus before d1 is (D). In the last pair both sides are
    // ours, and the second converts all rows and variables to show what the selection saves.
    const std::vector<Question> questions = {
        {"head --where --sort",
         {cli, "head", file, "--where", "d0 > 10000 & n1 == \"Level 3\" & !missing(d5)",
          "--sort=-d1,s0", "-n", "20", "--variables", "d1,s0"},
         syntax("head", "SELECT IF (d0 > 10000 & n1 = 3 & NOT MISSING(d5)).\n"
                        "SORT CASES BY d1 (D) s0 (A).\nLIST /VARIABLES=d1 s0 /CASES=FROM 1 TO "
                        "20.\n"),
         "PSPP"},
        {"stats d0",
         {cli, "stats", file, "d0"},
         syntax("stats", "DESCRIPTIVES /VARIABLES=d0.\n"),
         "PSPP"},
        {"freq n1",
         {cli, "freq", file, "n1"},
         syntax("freq", "FREQUENCIES /VARIABLES=n1.\n"),
         "PSPP"},
        {"convert some",
         {cli, "convert", file, "-o", parquet.string(), "--where", "d0 > 10000", "--variables",
          "d0,d1,n1"},
         {cli, "convert", file, "-o", parquet.string()},
         "whole convert"},
    };
    fmt::print("\n{:<20} {:>8} {:>8} {:>9} {:>8} {:>8} {:>9} {:>7} {:>7}  {}\n", "question", "wall",
               "cpu", "mem", "wall", "cpu", "mem", "wall ×", "cpu ×", "against");
    for (const Question& question : questions) {
        const bool againstPspp = question.theirsName == "PSPP";
        if (againstPspp && !hasPspp) {
            fmt::print("{:<20} (PSPP is not installed: nothing to compare with)\n", question.name);
            continue;
        }
        std::array<double, 3> oursWall{}, oursCpu{}, theirsWall{}, theirsCpu{};
        double oursMemory = 0, theirsMemory = 0;
        // Ours and theirs alternate, so that a slow spell of the machine tends to hit both sides
        // and not just one. The count is fixed at three, whatever --repeat says, because median
        // takes exactly three values.
        for (std::size_t run = 0; run < 3; ++run) {
            const bench::Measurement ours = bench::measureCommand(question.ours);
            const bench::Measurement theirs = bench::measureCommand(question.theirs);
            oursWall[run] = ours.figures[0];
            oursCpu[run] = ours.figures[1];
            theirsWall[run] = theirs.figures[0];
            theirsCpu[run] = theirs.figures[1];
            oursMemory = std::max(oursMemory, ours.peakMemoryMiB);
            theirsMemory = std::max(theirsMemory, theirs.peakMemoryMiB);
        }
        // The ratios are ours over theirs, so a value below 1 means ours took less: 0.50 s against
        // 2.00 s prints 0.25×.
        fmt::print("{:<20} {:>7.2f}s {:>7.2f}s {:>5.0f} MiB {:>7.2f}s {:>7.2f}s {:>5.0f} MiB "
                   "{:>6.2f}× {:>6.2f}×  {}\n",
                   question.name, median(oursWall), median(oursCpu), oursMemory, median(theirsWall),
                   median(theirsCpu), theirsMemory, median(oursWall) / median(theirsWall),
                   median(oursCpu) / median(theirsCpu), question.theirsName);
    }
    std::filesystem::remove(parquet);
    fmt::print("questions = lumetra-cli's one-shot commands on bench.sav against PSPP's GET + "
               "SELECT IF + SORT CASES + LIST, DESCRIPTIVES and FREQUENCIES (or, for convert "
               "some = --where d0 > 10000 --variables d0,d1,n1 to Parquet, the whole file's "
               "convert); interleaved pairs, medians of 3; cpu includes the helpers\n");
}

// The fastest of `repeats` runs of a command, with the largest peak memory among them.
bench::Measurement fastestCommand(int repeats, const std::vector<std::string>& arguments) {
    // The first run sets the starting values, so the command runs at least once even if repeats is
    // below 1. Only the wall time and the peak are merged: figures[1] stays the processor time of
    // the first run, so callers should read just figures[0] and the peak.
    bench::Measurement best = bench::measureCommand(arguments);
    for (int run = 1; run < repeats; ++run) {
        auto next = bench::measureCommand(arguments);
        best.peakMemoryMiB = std::max(best.peakMemoryMiB, next.peakMemoryMiB);
        best.figures[0] = std::min(best.figures[0], next.figures[0]);
    }
    return best;
}

// Stacking three waves (the .sav, .dta and .zsav benchmark files) into one Parquet and one SPSS
// file with lumetra-cli append, beside converting them one by one and beside their bare parses.
void appendWaves(const std::filesystem::path& folder, long rowCount,
                 const std::filesystem::path& cliPath, int repeats, bool keep) {
    struct Wave {
        const char* name;
        tools::SourceKind kind;
    };
    const Wave waves[] = {{"bench.sav", tools::SourceKind::spssPlain},
                          {"bench.dta", tools::SourceKind::stata118},
                          {"bench.zsav", tools::SourceKind::spssZlib}};
    std::vector<std::filesystem::path> paths;
    // Lists only the files this call creates, so that the clean-up at the end leaves alone the
    // ones that were there before.
    std::vector<std::filesystem::path> made;
    // The sum of the fastest bare parse of each wave, as the append has all three files to read:
    // 0.2, 0.3 and 0.4 s make a floor of 0.9 s.
    double floor = 0;
    for (const Wave& wave : waves) {
        paths.push_back(folder / fmt::format("{}-{}", rowCount, wave.name));
        if (!std::filesystem::exists(paths.back())) {
            bench::measureInChild([&] {
                tools::writeLargeFile(paths.back(), wave.kind, rowCount);
                return bench::Figures{};
            });
            made.push_back(paths.back());
        }
        floor += bench::fastestOf(repeats, [&] { return bareParse(paths.back()); }).figures[0];
    }
    fmt::print("\n{:<8} {:>8} {:>10} {:>6} {:>8} {:>6} {:>11} {:>11}\n", "target", "floor",
               "one by one", "/floor", "append", "/floor", "/one by one", "append mem");
    // The word serves both as the row's label and as the extension of the output; no other
    // argument of the commands names the format.
    for (const char* target : {"parquet", "sav"}) {
        // The times of the three conversions add up, since they run one after another, but their
        // memory does not: oneMemory is the largest of them.
        double oneByOne = 0;
        double oneMemory = 0;
        for (const std::filesystem::path& path : paths) {
            const auto output = folder / fmt::format("bench-wave.{}", target);
            const auto converted = fastestCommand(
                repeats, {cliPath.string(), "convert", path.string(), "-o", output.string()});
            oneByOne += converted.figures[0];
            oneMemory = std::max(oneMemory, converted.peakMemoryMiB);
            std::filesystem::remove(output);
        }
        const auto output = folder / fmt::format("bench-waves.{}", target);
        std::vector<std::string> arguments = {cliPath.string(), "append"};
        for (const std::filesystem::path& path : paths) {
            arguments.push_back(path.string());
        }
        arguments.insert(arguments.end(), {"-o", output.string()});
        const auto appended = fastestCommand(repeats, arguments);
        std::filesystem::remove(output);
        // Both totals are divided by the summed floor, and the append also by the conversions: 3.0
        // s one by one and 2.4 s appended give 0.80×, so stacking in one go was cheaper. The two
        // memory figures are the append's peak and the largest of the single conversions.
        fmt::print(
            "{:<8} {:>7.2f}s {:>9.2f}s {:>5.2f}× {:>7.2f}s {:>5.2f}× {:>10.2f}× {:>6.0f} MiB "
            "(one file: {:.0f} MiB)\n",
            target, floor, oneByOne, oneByOne / floor, appended.figures[0],
            appended.figures[0] / floor, appended.figures[0] / oneByOne, appended.peakMemoryMiB,
            oneMemory);
    }
    fmt::print("append = lumetra-cli append of the {} rows of each of bench.sav, bench.dta and "
               "bench.zsav; one by one = lumetra-cli convert of each, summed; floor = their bare "
               "parses, summed\n",
               rowCount);
    if (!keep) {
        for (const std::filesystem::path& path : made) {
            std::filesystem::remove(path);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times Lumetra's data path against a bare ReadStat parse of the same file.",
                 "lumetra-bench"};
    long rowCount = 1000000;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "lumetra-bench";
    // LUMETRA_CLI_PATH must be defined when this file is compiled; it names the program that the
    // command-line measurements of Lumetra start.
    std::filesystem::path cliPath = LUMETRA_CLI_PATH;
    bool keep = false;
    int repeats = 3;
    std::string only;
    // At least one row is required because the random reads in openTable need a range that is not
    // empty.
    app.add_option("--rows", rowCount, "Rows in the generated file")->check(CLI::PositiveNumber);
    app.add_option("--folder", folder, "Where the generated files go");
    app.add_flag("--keep", keep, "Keep the generated files (and reuse them next time)");
    app.add_option("--repeat", repeats, "Runs of each measurement; the fastest counts")
        ->check(CLI::PositiveNumber);
    // Compared as an exact string with the source names, append and questions. A value that
    // matches none of them skips all of these, but the table headings and the tiny-file
    // measurement still come.
    app.add_option("--only", only,
                   "Only this source (bench.sav, bench.zsav, bench.dta, …), or only the stacking "
                   "of three of them (append), or only the one-shot questions beside PSPP's "
                   "(questions)");
    // On a bad argument or --help the macro prints the message and returns from main, so no folder
    // or file is created before the arguments have been accepted.
    CLI11_PARSE(app, argc, argv);

    try {
        std::filesystem::create_directories(folder);
        struct Source {
            const char* name;
            tools::SourceKind kind;
        };
        // The name ends the file's path, and its extension picks the parser in bareParse, so name
        // and kind must agree.
        const Source sources[] = {{"bench.sav", tools::SourceKind::spssPlain},
                                  {"bench.zsav", tools::SourceKind::spssZlib},
                                  {"bench.dta", tools::SourceKind::stata118},
                                  {"bench.sas7bdat", tools::SourceKind::sasData},
                                  {"bench.xpt", tools::SourceKind::sasTransport5}};
        // One source's row in the tables printed at the end, with times in seconds, memory in MiB
        // and sizes in bytes. It is filled by position further down, so a field added or moved
        // here must be added or moved there in the same way: a swap of two doubles would still
        // compile and print under the wrong headings.
        struct Figures {
            std::string name;
            double floor, csv, summary, cli, cliMemory, xlsx, xlsxMemory;
            double labelledSummary, labelledStatistics, findNothing;
            // Rows chosen: a condition on a number and a labelled variable (its count and its
            // first page read), sorts of every row by a number and by a text, the peak memory of
            // these, and the command line's convert with --where and --sort.
            double filter, sortNumber, sortText, viewMemory, cliView;
            // Writing the table as an SPSS (.sav, .zsav) and a Stata file, and the peak memory
            // of each; measured for the .sav and .dta sources, 0 elsewhere.
            std::array<double, 4> statistical{}, statisticalMemory{};
            // The command line's convert to Parquet (beside its convert to CSV, cli), its peak
            // memory, and the sizes of both files.
            double cliParquet, cliParquetMemory, csvBytes, parquetBytes;
            // The command line's codebook of the whole file, and its peak memory.
            double cliCodebook, cliCodebookMemory;
            // Opening the file (describe), and comparing it with itself row by row and by a key,
            // with the comparison's peak memory.
            double cliOpen, cliCompare, cliCompareByKey, cliCompareMemory;
        };
        // Results are collected here and printed once all sources are done, so that each table
        // shows the sources under one another; only the opening figures are printed as they come.
        std::vector<Figures> exports;
        fmt::print("{:<14} {:>9} {:>8} {:>8} {:>6} {:>10} {:>10} {:>12}\n", "file", "rows", "floor",
                   "open", "ratio", "floor mem", "open mem", "row(i) µs");
        for (const Source& source : sources) {
            if (!only.empty() && only != source.name) {
                continue;
            }
            auto path = folder / fmt::format("{}-{}", rowCount, source.name);
            if (!std::filesystem::exists(path)) {
                bench::measureInChild([&] {
                    tools::writeLargeFile(path, source.kind, rowCount);
                    return bench::Figures{};
                });
            }
            auto floor = bench::fastestOf(repeats, [&] { return bareParse(path); });
            auto open = bench::fastestOf(repeats, [&] { return openTable(path); });
            // figures[1] is the row count, sent through the pipe as a double and turned back here;
            // figures[2] and figures[3] are the row times of the first and the last tenth. An open
            // of 1.2 s over a floor of 0.5 s prints 2.40×.
            fmt::print("{:<14} {:>9} {:>7.2f}s {:>7.2f}s {:>5.2f}× {:>6.1f} MiB {:>6.1f} MiB "
                       "{:>5.1f} / {:.1f}\n",
                       source.name, static_cast<long>(open.figures[1]), floor.figures[0],
                       open.figures[0], open.figures[0] / floor.figures[0], floor.peakMemoryMiB,
                       open.peakMemoryMiB, open.figures[2], open.figures[3]);
            // Three measurements write this path: the export here, the convert with a condition
            // and the plain convert. The plain one must come last, because the size read
            // afterwards is reported as that of the whole table.
            auto csvPath = folder / "bench-export.csv";
            auto csv = bench::fastestOf(repeats, [&] {
                return timeOnTable(path, [&](const DataTable& table) {
                    TableExport::write(table, TableFormat::csv, csvPath);
                });
            });
            auto xlsxPath = folder / "bench-export.xlsx";
            auto xlsx = bench::fastestOf(repeats, [&] {
                return timeOnTable(path, [&](const DataTable& table) {
                    TableExport::write(table, TableFormat::xlsx, xlsxPath);
                });
            });
            std::filesystem::remove(xlsxPath);
            // Stays zero for the other sources, and that zero is what later leaves them out of the
            // table of statistical formats.
            std::array<double, 4> statistical{}, statisticalMemory{};
            const std::string_view sourceName = source.name;
            if (sourceName == "bench.sav" || sourceName == "bench.dta") {
                // The order is that of the printed columns, sav, zsav, dta and xpt, and the four
                // entries match the size of the two arrays and the loop.
                const TableFormat targets[] = {TableFormat::sav, TableFormat::zsav,
                                               TableFormat::dta, TableFormat::xpt};
                for (std::size_t i = 0; i < 4; ++i) {
                    auto target = folder / ("bench-export." + std::string(rawValue(targets[i])));
                    auto written = bench::fastestOf(repeats, [&] {
                        return timeOnTable(path, [&](const DataTable& table) {
                            TableExport::write(table, targets[i], target);
                        });
                    });
                    std::filesystem::remove(target);
                    statistical[i] = written.figures[0];
                    statisticalMemory[i] = written.peakMemoryMiB;
                }
            }
            auto summary = bench::fastestOf(repeats, [&] {
                return timeOnTable(path, [](const DataTable& table) { table.summary(0); });
            });
            // n0 is a labelled variable (codes 1 to 5): its statistics alone, with its frequency
            // table, and a search of its labels that matches no row.
            constexpr std::size_t labelled = 10;
            // The variables are laid out as ten doubles, five labelled integers and five strings,
            // so index 10 is the first integer.
            auto labelledSummary = bench::fastestOf(repeats, [&] {
                return timeOnTable(path, [](const DataTable& table) { table.summary(labelled); });
            });
            auto labelledStatistics = bench::fastestOf(repeats, [&] {
                return timeOnTable(path, [](const DataTable& table) {
                    const std::size_t columns[] = {labelled};
                    table.statistics(columns);
                });
            });
            auto findNothing = bench::fastestOf(repeats, [&] {
                return timeOnTable(path, [](const DataTable& table) {
                    // With no match the search has no hit to stop at. A hit throws, which makes
                    // the child fail and ends the benchmark, so changed data cannot quietly turn
                    // this into a shorter search.
                    if (findValue(table, labelled, "nowhere", {.valueLabels = true}, 0)) {
                        throw std::runtime_error("the search found a row it should not");
                    }
                });
            });
            // SAS files keep their value labels elsewhere (a catalog) or nowhere (a transport
            // file): their n1 is compared with the code itself.
            const bool hasLabels = sourceName != "bench.xpt" && sourceName != "bench.sas7bdat";
            // The text is used twice: given to RowCondition here and passed to the command line's
            // --where further down. Both forms choose by the same code, as Level 3 is the label of
            // code 3.
            const std::string condition =
                hasLabels ? "d0 > 50000 and n1 == \"Level 3\"" : "d0 > 50000 and n1 == 3";
            auto filter = bench::fastestOf(repeats, [&] {
                return timeOnTable(path, [&](const DataTable& table) {
                    const auto rows = filterRows(table, RowCondition(condition, table.variables()));
                    // The page is cut to the rows that exist, since first() with a count above the
                    // size is undefined: 37 matches give 37 rows, 5000 give 200.
                    RowScanner page(table.spool(),
                                    std::span(rows).first(std::min<std::size_t>(rows.size(), 200)));
                    // The body is empty because next() itself does the reading; the loop ends at
                    // its null pointer.
                    while (page.next() != nullptr) {
                    }
                });
            });
            // Each sort has a single key. column is captured by reference, which works because
            // fastestOf finishes all its runs before sortBy returns.
            const auto sortBy = [&](std::size_t column) {
                return bench::fastestOf(repeats, [&] {
                    return timeOnTable(path, [&](const DataTable& table) {
                        const SortKey keys[] = {{column, false}};
                        sortRows(table, std::nullopt, keys);
                    });
                });
            };
            auto sortNumber = sortBy(2); // d2
            auto sortText = sortBy(15);  // s0
            // Unlike the sorts above, this one uses two keys, d2 and then s0, together with the
            // condition, in one command that also opens the file and writes the rows.
            const std::vector<std::string> viewConvert = {
                cliPath.string(), "convert", path.string(), "-o",    csvPath.string(),
                "--where",        condition, "--sort",      "-d2,s0"};
            // Only the wall time of this measurement is used, so the loop merges nothing else.
            bench::Measurement cliView = bench::measureCommand(viewConvert);
            for (int run = 1; run < repeats; ++run) {
                cliView.figures[0] =
                    std::min(cliView.figures[0], bench::measureCommand(viewConvert).figures[0]);
            }
            bench::Measurement cli = bench::measureCommand(
                {cliPath.string(), "convert", path.string(), "-o", csvPath.string()});
            for (int run = 1; run < repeats; ++run) {
                auto next = bench::measureCommand(
                    {cliPath.string(), "convert", path.string(), "-o", csvPath.string()});
                cli.peakMemoryMiB = std::max(cli.peakMemoryMiB, next.peakMemoryMiB);
                cli.figures[0] = std::min(cli.figures[0], next.figures[0]);
            }
            const double csvBytes = static_cast<double>(std::filesystem::file_size(csvPath));
            std::filesystem::remove(csvPath);
            // The name carries no source, so each source writes over the one before; with --keep
            // the last one remains.
            const auto parquetPath = folder / "bench-export.parquet";
            const std::vector<std::string> toParquet = {cliPath.string(), "convert", path.string(),
                                                        "-o", parquetPath.string()};
            bench::Measurement cliParquet = bench::measureCommand(toParquet);
            for (int run = 1; run < repeats; ++run) {
                auto next = bench::measureCommand(toParquet);
                cliParquet.peakMemoryMiB = std::max(cliParquet.peakMemoryMiB, next.peakMemoryMiB);
                cliParquet.figures[0] = std::min(cliParquet.figures[0], next.figures[0]);
            }
            const double parquetBytes =
                static_cast<double>(std::filesystem::file_size(parquetPath));
            const auto codebookPath = folder / "bench-codebook.html";
            const std::vector<std::string> toCodebook = {
                cliPath.string(), "codebook", path.string(), "-o", codebookPath.string()};
            bench::Measurement cliCodebook = bench::measureCommand(toCodebook);
            for (int run = 1; run < repeats; ++run) {
                auto next = bench::measureCommand(toCodebook);
                cliCodebook.peakMemoryMiB = std::max(cliCodebook.peakMemoryMiB, next.peakMemoryMiB);
                cliCodebook.figures[0] = std::min(cliCodebook.figures[0], next.figures[0]);
            }
            std::filesystem::remove(codebookPath);
            // describe stands for opening the file through the command line, the start of the
            // process included. It is the unit for the two comparisons below.
            const bench::Measurement cliOpen =
                fastestCommand(repeats, {cliPath.string(), "describe", path.string()});
            const bench::Measurement cliCompare = fastestCommand(
                repeats, {cliPath.string(), "compare", path.string(), path.string()});
            const bench::Measurement cliCompareByKey =
                fastestCommand(repeats, {cliPath.string(), "compare", path.string(), path.string(),
                                         "--key", "d0,d1"});
            if (!keep) {
                std::filesystem::remove(parquetPath);
            }
            // Filled in the order in which Figures declares its fields. The memory of the views
            // and that of the comparisons are each the largest of several measurements, so they
            // bound all of them.
            exports.push_back(
                {source.name,
                 floor.figures[0],
                 csv.figures[0],
                 summary.figures[0],
                 cli.figures[0],
                 cli.peakMemoryMiB,
                 xlsx.figures[0],
                 xlsx.peakMemoryMiB,
                 labelledSummary.figures[0],
                 labelledStatistics.figures[0],
                 findNothing.figures[0],
                 filter.figures[0],
                 sortNumber.figures[0],
                 sortText.figures[0],
                 std::max({filter.peakMemoryMiB, sortNumber.peakMemoryMiB, sortText.peakMemoryMiB}),
                 cliView.figures[0],
                 statistical,
                 statisticalMemory,
                 cliParquet.figures[0],
                 cliParquet.peakMemoryMiB,
                 csvBytes,
                 parquetBytes,
                 cliCodebook.figures[0],
                 cliCodebook.peakMemoryMiB,
                 cliOpen.figures[0],
                 cliCompare.figures[0],
                 cliCompareByKey.figures[0],
                 std::max(cliCompare.peakMemoryMiB, cliCompareByKey.peakMemoryMiB)});
            // Without --keep the source goes even if it was there before this run. appendWaves and
            // rowQuestions then write again the ones they need.
            if (!keep) {
                std::filesystem::remove(path);
            }
        }
        fmt::print("\n{:<14} {:>8} {:>8} {:>6} {:>8} {:>6} {:>9} {:>6} {:>9}\n", "file", "floor",
                   "csv", "ratio", "summary", "ratio", "cli conv", "ratio", "cli mem");
        // The three ratios all divide by the floor, so 1.50× means half as long again as a bare
        // parse.
        for (const Figures& figures : exports) {
            fmt::print("{:<14} {:>7.2f}s {:>7.2f}s {:>5.2f}× {:>7.2f}s {:>5.2f}× {:>8.2f}s "
                       "{:>5.2f}× {:>5.1f} MiB\n",
                       figures.name, figures.floor, figures.csv, figures.csv / figures.floor,
                       figures.summary, figures.summary / figures.floor, figures.cli,
                       figures.cli / figures.floor, figures.cliMemory);
        }
        fmt::print("\n{:<14} {:>8} {:>8} {:>10} {:>10}\n", "file", "csv", "xlsx", "xlsx/csv",
                   "xlsx mem");
        for (const Figures& figures : exports) {
            fmt::print("{:<14} {:>7.2f}s {:>7.2f}s {:>9.2f}× {:>6.1f} MiB\n", figures.name,
                       figures.csv, figures.xlsx, figures.xlsx / figures.csv, figures.xlsxMemory);
        }
        fmt::print("\n{:<14} {:>9} {:>11} {:>6} {:>9} {:>9} {:>6} {:>12}\n", "file", "cli csv",
                   "cli parquet", "ratio", "csv MB", "parquet MB", "ratio", "parquet mem");
        // Two different ratios share a heading: the first divides times, the second file sizes. 12
        // s against 10 s prints 1.20×, and 30 MB against 120 MB prints 0.25×. MB here is a million
        // bytes.
        for (const Figures& figures : exports) {
            fmt::print("{:<14} {:>8.2f}s {:>10.2f}s {:>5.2f}× {:>9.1f} {:>10.1f} {:>5.2f}× "
                       "{:>8.1f} MiB\n",
                       figures.name, figures.cli, figures.cliParquet,
                       figures.cliParquet / figures.cli, figures.csvBytes / 1e6,
                       figures.parquetBytes / 1e6, figures.parquetBytes / figures.csvBytes,
                       figures.cliParquetMemory);
        }
        fmt::print("\n{:<14} {:>8} {:>8} {:>6} {:>8} {:>6} {:>8} {:>6} {:>8} {:>6} {:>9}\n", "file",
                   "csv", "sav", "ratio", "zsav", "ratio", "dta", "ratio", "xpt", "ratio",
                   "peak mem");
        for (const Figures& figures : exports) {
            // A zero time means that the source was not exported to these formats.
            if (figures.statistical[0] == 0) {
                continue;
            }
            fmt::print("{:<14} {:>7.2f}s {:>7.2f}s {:>5.2f}× {:>7.2f}s {:>5.2f}× {:>7.2f}s "
                       "{:>5.2f}× {:>7.2f}s {:>5.2f}× {:>5.1f} MiB\n",
                       figures.name, figures.csv, figures.statistical[0],
                       figures.statistical[0] / figures.csv, figures.statistical[1],
                       figures.statistical[1] / figures.csv, figures.statistical[2],
                       figures.statistical[2] / figures.csv, figures.statistical[3],
                       figures.statistical[3] / figures.csv,
                       *std::max_element(figures.statisticalMemory.begin(),
                                         figures.statisticalMemory.end()));
        }
        fmt::print("\n{:<14} {:>9} {:>9} {:>6} {:>9} {:>13}\n", "file", "cli csv", "codebook",
                   "ratio", "cli mem", "codebook mem");
        for (const Figures& figures : exports) {
            fmt::print("{:<14} {:>8.3f}s {:>8.3f}s {:>5.2f}× {:>6.0f}MiB {:>10.0f}MiB\n",
                       figures.name, figures.cli, figures.cliCodebook,
                       figures.cliCodebook / figures.cli, figures.cliMemory,
                       figures.cliCodebookMemory);
        }
        fmt::print("\n{:<14} {:>9} {:>9} {:>6} {:>9} {:>6} {:>12}\n", "file", "open", "compare",
                   "ratio", "by key", "ratio", "compare mem");
        for (const Figures& figures : exports) {
            // A comparison has two tables to open, so the base is twice the time of one open: 1.5
            // s with an open of 0.5 s prints 1.50×.
            fmt::print("{:<14} {:>8.3f}s {:>8.3f}s {:>5.2f}× {:>8.3f}s {:>5.2f}× {:>9.0f}MiB\n",
                       figures.name, figures.cliOpen, figures.cliCompare,
                       figures.cliCompare / (2 * figures.cliOpen), figures.cliCompareByKey,
                       figures.cliCompareByKey / (2 * figures.cliOpen), figures.cliCompareMemory);
        }
        fmt::print("\n{:<14} {:>9} {:>12} {:>6} {:>12} {:>6}\n", "file", "stats n0",
                   "+ frequencies", "ratio", "find nothing", "ratio");
        for (const Figures& figures : exports) {
            fmt::print("{:<14} {:>8.3f}s {:>11.3f}s {:>5.2f}× {:>11.3f}s {:>5.2f}×\n", figures.name,
                       figures.labelledSummary, figures.labelledStatistics,
                       figures.labelledStatistics / figures.labelledSummary, figures.findNothing,
                       figures.findNothing / figures.labelledSummary);
        }
        fmt::print("\n{:<14} {:>8} {:>9} {:>6} {:>9} {:>6} {:>9} {:>6} {:>9} {:>9} {:>6}\n", "file",
                   "floor", "filter", "ratio", "sort num", "ratio", "sort text", "ratio",
                   "view mem", "cli view", "/conv");
        for (const Figures& figures : exports) {
            // Filter and sorts are divided by the bare parse although opening the table is not in
            // their time; cli view is divided by the plain convert, and both of those include the
            // open.
            fmt::print("{:<14} {:>7.2f}s {:>8.3f}s {:>5.2f}× {:>8.3f}s {:>5.2f}× {:>8.3f}s "
                       "{:>5.2f}× {:>5.1f} MiB {:>8.2f}s {:>5.2f}×\n",
                       figures.name, figures.floor, figures.filter, figures.filter / figures.floor,
                       figures.sortNumber, figures.sortNumber / figures.floor, figures.sortText,
                       figures.sortText / figures.floor, figures.viewMemory, figures.cliView,
                       figures.cliView / figures.cli);
        }
        if (only.empty() || only == "append") {
            appendWaves(folder, rowCount, cliPath, repeats, keep);
        }
        if (only.empty() || only == "questions") {
            rowQuestions(folder, rowCount, cliPath);
        }
        // A tiny file: what starting the sandboxed helper adds to every open.
        const auto tinyPath = folder / "tiny.sav";
        // Written afresh each time without looking for an old one, as its name does not tell the
        // row count.
        bench::measureInChild([&] {
            tools::writeLargeFile(tinyPath, tools::SourceKind::spssPlain, 10);
            return bench::Figures{};
        });
        // One open of ten rows is too short to time well, so 50 are timed together: 0.25 s in all
        // is 5 ms each.
        constexpr int tinyOpens = 50;
        auto tinyFloor = bench::fastestOf(repeats, [&] {
            auto start = Clock::now();
            for (int i = 0; i < tinyOpens; ++i) {
                bareParse(tinyPath);
            }
            return bench::Figures{secondsSince(start) / tinyOpens};
        });
        auto tinyOpen = bench::fastestOf(repeats, [&] {
            auto start = Clock::now();
            for (int i = 0; i < tinyOpens; ++i) {
                // The table is not kept, so its destruction falls inside the time as well.
                DataTable::open(tinyPath);
            }
            return bench::Figures{secondsSince(start) / tinyOpens};
        });
        std::filesystem::remove(tinyPath);
        // Seconds become milliseconds. The difference is what opening costs beyond parsing: 6.0 ms
        // and 0.5 ms give 5.5 ms.
        fmt::print("\ntiny file (10 rows): open {:.1f} ms, bare parse {:.1f} ms, so the reader "
                   "process adds {:.1f} ms per open\n",
                   tinyOpen.figures[0] * 1e3, tinyFloor.figures[0] * 1e3,
                   (tinyOpen.figures[0] - tinyFloor.figures[0]) * 1e3);
        fmt::print(
            "csv, xlsx, sav, zsav, dta, xpt = TableExport::write of the opened table (sav … xpt "
            "ratios to csv; peak mem of this process, the sandboxed writer apart); summary = "
            "summary(0); cli conv = lumetra-cli convert FILE -o FILE.csv, open included; cli "
            "parquet = the same to FILE.parquet (zstd), its ratio to cli csv; codebook = "
            "lumetra-cli codebook FILE -o FILE.html, its ratio to cli csv; open = lumetra-cli "
            "describe FILE; compare = lumetra-cli compare FILE FILE (rows by position), by key = "
            "the same --key d0,d1, ratios to opening both (2 × open)\n");
        fmt::print("filter = the rows where d0 > 50000 and n1 == \"Level 3\" and their first 200 "
                   "read; sort num / text = every row sorted by d2 / s0; view mem = the peak "
                   "memory of these (the table's open included); cli view = convert with that "
                   "--where and --sort -d2,s0, to cli conv\n");
        fmt::print("stats n0 = summary of the labelled n0; + frequencies = its statistics and "
                   "frequency table in one pass; find nothing = findValue over its labels, no "
                   "match; ratios to stats n0\n");
        fmt::print("fastest of {} runs each; ratio = open / floor in this run; row(i) = mean of "
                   "random reads in the first / last tenth\n",
                   repeats);
    } catch (const std::exception& error) {
        // An exception inside a forked measurement has already been printed by the child; what
        // arrives here is the general one thrown by the parent. The first failure ends the whole
        // benchmark, and the generated files not yet removed stay in the folder.
        fmt::print(stderr, "lumetra-bench: {}\n", error.what());
        return 1;
    }
    return 0;
}
