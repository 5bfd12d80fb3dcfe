#pragma once

#include "cli/CommandRun.h"

#include <filesystem>
#include <string>
#include <vector>

namespace CLI {
class App;
} // namespace CLI

namespace lumetra::cli {

// lumetra-cli codebook FILE -o book.html: the file's codebook, one self-contained HTML page.
struct CodebookOptions {
    std::filesystem::path file;
    std::filesystem::path output;
    std::vector<std::string> variables;
    ReadingOptions reading;
    RowChoice rows;     // --where (a codebook keeps the variables' order; --sort is not taken)
    std::string weight; // --weight: a variable, "none", or empty for the file's own
};
int runCodebook(const CodebookOptions& options, CommandContext& context);
CLI::App* addCodebookCommand(CLI::App& app, CodebookOptions& options);

} // namespace lumetra::cli
