// lumetra-cli: look into SPSS and Stata files and convert them from the command line.
#include "LumetraCore/DataTable.h"
#include "LumetraCore/FailureSentence.h"
#include "cli/DescribeCommand.h"
#include "cli/ProgressLine.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fmt/format.h>

namespace {

using lumetra::DataTable;

std::shared_ptr<const DataTable> openWithProgress(const std::filesystem::path& file) {
    lumetra::cli::ProgressLine progress;
    const std::string name = file.filename().string();
    return DataTable::open(file, [&](double fraction) {
        progress.show(fmt::format("Reading {}… {:.0f}%", name, fraction * 100));
    });
}

int runDescribe(const std::filesystem::path& file, bool asJson) {
    auto table = openWithProgress(file);
    const std::string report =
        asJson ? lumetra::cli::describeJson(*table) : lumetra::cli::describeText(*table);
    std::fwrite(report.data(), 1, report.size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Look into SPSS (.sav, .zsav) and Stata 117-119 (.dta) files and convert them.",
                 "lumetra-cli"};
    app.require_subcommand(1);

    std::filesystem::path describeFile;
    bool describeAsJson = false;
    auto* describe = app.add_subcommand(
        "describe", "Print a file's dictionary (variables, value labels, missing values) and row count.");
    describe->add_option("FILE", describeFile, "The .sav, .zsav or .dta file")->required();
    describe->add_flag("--json", describeAsJson, "Print one JSON object instead of a table");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 returns 0 for --help and a non-zero code for usage errors; ours are all 2.
        int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }

    std::filesystem::path currentFile;
    try {
        if (describe->parsed()) {
            currentFile = describeFile;
            return runDescribe(describeFile, describeAsJson);
        }
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", lumetra::fileFailureSentence(currentFile, error).c_str());
        return 1;
    }
    return 0;
}
