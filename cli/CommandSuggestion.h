#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::cli {

// "Unknown command “describ”. Did you mean “describe”?" when the first argument is no option and
// no command but close to one (as nearestName measures it); else the commands are named.
std::optional<std::string> unknownCommandSuggestion(int argc, char** argv,
                                                    const std::vector<std::string_view>& commands);

// CLI11's word for a mistake, said as this program says things: an option before any command
// ("Unknown option “--frob”: …" rather than "A subcommand is required"), a value that is not a
// number ("“abc” is not a number for --rows."). Nothing for the mistakes CLI11 says well.
std::optional<std::string> usageSentence(const std::string& parserMessage, int argc, char** argv,
                                         const std::vector<std::string_view>& commands);

// What a command knows of an option it is given: nothing (no option of its), or whether a value
// follows it.
enum class OptionUse { unknown, flag, takesValue };

// "Unknown option “--frob” for stats; lumetra-cli stats --help lists its options." for the first
// argument after the command that is written as an option and is none of the command's (the
// words after an option that takes a value are its value, and "--" ends the options). CLI11 says
// "The following argument was not expected", or that FILE is missing when the option came first.
std::optional<std::string> unknownOptionSentence(
    int argc, char** argv, const std::vector<std::string_view>& commands,
    const std::function<OptionUse(std::string_view command, const std::string& option)>& useOf);

// What --version prints.
std::string versionText();

} // namespace lumetra::cli
