#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::cli {

// "Unknown command “describ”. Did you mean “describe”?" when the first argument is no option and
// no command but close to one (at most two edits away); nothing otherwise, and CLI11 reports
// whatever else is wrong.
std::optional<std::string> unknownCommandSuggestion(int argc, char** argv,
                                                    const std::vector<std::string_view>& commands);

// CLI11's word for a mistake, said as this program says things: an option before any command
// ("Unknown option “--frob”: …" rather than "A subcommand is required"), a value that is not a
// number ("“abc” is not a number for --rows."). Nothing for the mistakes CLI11 says well.
std::optional<std::string> usageSentence(const std::string& parserMessage, int argc, char** argv,
                                         const std::vector<std::string_view>& commands);

// The edits (insertions, deletions, substitutions) that turn one text into the other.
std::size_t editDistance(std::string_view from, std::string_view to);

// What --version prints.
std::string versionText();

} // namespace lumetra::cli
