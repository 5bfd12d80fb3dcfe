/*
 * Turns a mistyped command line into one plain sentence for the person who typed it, and builds
 * the version text. The sentences come from two sources: the words in argv, checked against the
 * list of commands and what a callback knows of each option, and the wording of the argument
 * parser's own error message. Each of these checks returns nothing when it has no sentence to
 * offer, so a caller can go on to another. They keep no state between calls, and they return their
 * text rather than print it.
 */
#include "cli/CommandSuggestion.h"

#include "LumetraCore/condition/NameSuggestion.h"
#include "LumetraCore/export/TableFormat.h"
#include "OrvoKit/LandlockAbi.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>

namespace lumetra::cli {

namespace {

// "describe, stats, head, freq or convert".
std::string commandChoices(const std::vector<std::string_view>& commands) {
    std::string names;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // The test for the first name comes before the test for the last, so a single command
        // stands alone; two give "a or b" and three "a, b or c".
        names += (i == 0                     ? ""
                  : i + 1 == commands.size() ? " or "
                                             : ", ") +
                 std::string(commands[i]);
    }
    return names;
}

} // namespace

std::optional<std::string> unknownCommandSuggestion(int argc, char** argv,
                                                    const std::vector<std::string_view>& commands) {
    // Only the first word is judged here, and one that starts with a dash is an option, not a
    // mistyped command.
    if (argc < 2 || argv[1][0] == '-') {
        return std::nullopt;
    }
    const std::string_view given = argv[1];
    if (std::find(commands.begin(), commands.end(), given) != commands.end()) {
        return std::nullopt;
    }
    // The same measure as for a variable's name mistyped in a condition.
    const std::optional<std::string_view> closest = nearestName(given, commands);
    if (!closest) {
        return "Unknown command " + orvo::quotedPath(std::string(given)) + ": name one of " +
               commandChoices(commands) + ".";
    }
    return "Unknown command " + orvo::quotedPath(std::string(given)) + ". Did you mean \u201C" +
           std::string(*closest) + "\u201D?";
}

// Finds the command first, because an option is known or unknown only for a given command. Words
// before the command are then checked, and after them the words that follow it; the first one at
// fault decides the sentence.
std::optional<std::string> unknownOptionSentence(
    int argc, char** argv, const std::vector<std::string_view>& commands,
    const std::function<OptionUse(std::string_view command, const std::string& option)>& useOf) {
    int first = 1;
    while (first < argc && std::find(commands.begin(), commands.end(),
                                     std::string_view(argv[first])) == commands.end()) {
        ++first;
    }
    // No word is a command, so there is nothing to ask useOf about.
    if (first == argc) {
        return std::nullopt;
    }
    const std::string_view command = argv[first];
    // Words before the command: only --help and --version are the program's own.
    for (int i = 1; i < first; ++i) {
        const std::string_view word = argv[i];
        // The length is tested first, so an empty word is never indexed.
        if (word.size() < 2 || word[0] != '-' || word == "--help" || word == "-h" ||
            word == "--version") {
            continue;
        }
        // Without an "=", find gives npos and substr keeps the whole word.
        const std::string option(word.substr(0, word.find('=')));
        if (useOf(command, option) != OptionUse::unknown) {
            return orvo::quotedPath(std::string(word)) + " goes after the command: lumetra-cli " +
                   std::string(command) + " " + std::string(word) + " \u2026";
        }
        return "Unknown option " + orvo::quotedPath(std::string(word)) +
               "; a command comes first (" + commandChoices(commands) +
               "), and its options after it.";
    }
    for (int i = first + 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // After "--" every word is an operand, even one with a leading dash.
        if (word == "--") {
            break;
        }
        if (word.size() < 2 || word[0] != '-') {
            continue; // a file, a variable, or "-" for standard output
        }
        // "--rows=5" names "--rows"; "-n5" names "-n".
        const std::string option(word.starts_with("--") ? word.substr(0, word.find('='))
                                                        : word.substr(0, 2));
        const OptionUse use = useOf(command, option);
        if (use == OptionUse::unknown) {
            return "Unknown option " + orvo::quotedPath(std::string(word)) + " for " +
                   std::string(command) + "; lumetra-cli " + std::string(command) +
                   " --help lists its options.";
        }
        // "--rows=5" is longer than its name "--rows", so its value is in the same word; in
        // "--rows 5" the two are equal and the value is the next word.
        const bool valueAttached = option.size() < word.size();
        if (use == OptionUse::takesValue && !valueAttached) {
            // Steps over the value, so that one such as "-5" is not taken for an unknown option.
            ++i;
        }
    }
    return std::nullopt;
}

// Recognises the parser's messages by their exact English text, so a change in that wording, or in
// an option's name where it is spelled out here, makes a branch stop matching and the result fall
// through to nothing. The order counts: the branch for "--to" must stay ahead of the general one
// for choices, which would match the same message.
std::optional<std::string> usageSentence(const std::string& parserMessage, int argc, char** argv,
                                         const std::vector<std::string_view>& commands) {
    const std::string names = commandChoices(commands);
    if (parserMessage == "A subcommand is required") {
        if (argc >= 2 && argv[1][0] == '-') {
            return "Unknown option " + orvo::quotedPath(argv[1]) + ": a command comes first (" +
                   names + ").";
        }
        return "Name a command: " + names + ".";
    }
    // CLI11's "… is required", for what a command must be given.
    const std::pair<std::string_view, std::string> required[] = {
        {"FILE is required", "Name the file to read."},
        {"VARIABLE is required", "Name at least one variable."},
        {"Either -o OUTPUT or --into FOLDER is required",
         "Say where to write: -o OUTPUT (a file, or - for standard output) or --into FOLDER."},
    };
    for (const auto& [message, sentence] : required) {
        if (parserMessage == message) {
            return sentence;
        }
    }
    // CLI11's "--to: pdf not in {csv,tsv,…}".
    const std::string_view formats = "--to: ";
    if (parserMessage.starts_with(formats) &&
        parserMessage.find(" not in {") != std::string::npos) {
        // In "--to: pdf not in {csv}" the value starts at 6, after the prefix, and ends at 9,
        // which leaves "pdf".
        const std::size_t end = parserMessage.find(" not in {");
        return orvo::quotedPath(parserMessage.substr(formats.size(), end - formats.size())) +
               " is no format lumetra-cli writes: " + formatChoicesText() + ".";
    }
    // The same for the other options with choices: "--compression: gzip not in {zstd,…}".
    if (const std::size_t notIn = parserMessage.find(" not in {"), colon = parserMessage.find(": ");
        parserMessage.starts_with("--") && parserMessage.ends_with("}") &&
        notIn != std::string::npos && colon < notIn) {
        // " not in {" is 9 characters long; the 10 taken off the length are those and the closing
        // brace.
        const std::string listed =
            parserMessage.substr(notIn + 9, parserMessage.size() - notIn - 10);
        std::string choices;
        // For "zstd,none" the first pass ends at the comma, 4, and the second at the size, 9,
        // where " or " is chosen; start is then 10 and the loop ends. The min turns npos into the
        // size for the last choice.
        for (std::size_t start = 0; start <= listed.size();) {
            const std::size_t comma = std::min(listed.find(',', start), listed.size());
            if (!choices.empty()) {
                choices += comma == listed.size() ? " or " : ", ";
            }
            choices += listed.substr(start, comma - start);
            start = comma + 1;
        }
        // The 2 skips the colon and the space after it, so only the typed value is quoted.
        return orvo::quotedPath(parserMessage.substr(colon + 2, notIn - colon - 2)) +
               " is not a choice for " + parserMessage.substr(0, colon) + ": " + choices + ".";
    }
    // CLI11's "--rows: 1 required INT missing", for an option given without its value.
    if (const std::size_t colon = parserMessage.find(": ");
        parserMessage.starts_with("-") && colon != std::string::npos &&
        parserMessage.ends_with(" missing") &&
        parserMessage.find(" required ", colon) != std::string::npos) {
        return parserMessage.substr(0, colon) + " needs a value after it.";
    }
    // CLI11's "The following argument was not expected: b", for a word a command takes none of.
    const std::string_view unexpected = "The following argument was not expected: ";
    if (parserMessage.starts_with(unexpected)) {
        int first = 1;
        while (first < argc && std::find(commands.begin(), commands.end(),
                                         std::string_view(argv[first])) == commands.end()) {
            ++first;
        }
        const std::string word = parserMessage.substr(unexpected.size());
        // Without a command among the words there is no --help to point to, and argv[first] would
        // lie past the last word.
        return first < argc ? orvo::quotedPath(word) + " is more than " + std::string(argv[first]) +
                                  " takes; lumetra-cli " + std::string(argv[first]) +
                                  " --help says what it takes."
                            : "Unexpected " + orvo::quotedPath(word) + ".";
    }
    const std::string_view conversion = "Could not convert: ";
    if (parserMessage.starts_with(conversion)) {
        const std::string rest = parserMessage.substr(conversion.size());
        // "--rows = abc" splits at the first " = ", so a value that holds the same characters
        // stays whole.
        const std::size_t equals = rest.find(" = ");
        if (equals != std::string::npos) {
            return orvo::quotedPath(rest.substr(equals + 3)) + " is not a number for " +
                   rest.substr(0, equals) + ".";
        }
    }
    return std::nullopt;
}

// LUMETRA_VERSION must be a string literal, since it is joined to its neighbours at compile time.
// The Landlock sentence depends on the ABI number found at the time of the call: above zero it is
// printed, otherwise the text says the kernel has none.
std::string versionText() {
    const int landlock = orvo::landlockAbi();
    return "lumetra-cli " LUMETRA_VERSION
           "\nFiles are parsed by lumetra-helper, locked down by a system-call filter; " +
           (landlock > 0 ? "Landlock (ABI " + std::to_string(landlock) +
                               ") limits its file access to the character-set converters."
                         : std::string("this kernel has no Landlock, so the helper may still open "
                                       "files for reading."));
}

} // namespace lumetra::cli
