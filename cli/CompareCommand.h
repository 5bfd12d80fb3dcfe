#pragma once

#include "LumetraCore/compare/Comparison.h"
#include "cli/CommandRun.h"

#include <filesystem>
#include <string>
#include <vector>

namespace CLI {
class App;
} // namespace CLI

namespace lumetra::cli {

// lumetra-cli compare A B: what differs between two files, in their dictionaries and their
// cells. Exit status 0 when they hold the same, 1 when they differ, 2 on trouble.
struct CompareOptions {
    std::filesystem::path fileA;
    std::filesystem::path fileB;
    std::vector<std::string> key;
    std::vector<std::string> ignore; // labels, formats, layout, order
    double tolerance = 0;
    double relativeTolerance = 0;
    long long limit = 10;
    bool json = false;
    ReadingOptions reading;
};
int runCompare(const CompareOptions& options, CommandContext& context);
CLI::App* addCompareCommand(CLI::App& app, CompareOptions& options);

} // namespace lumetra::cli
