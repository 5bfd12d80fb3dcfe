#include "TestSupport.h"

#include <gtest/gtest.h>
#include <simdjson.h>

namespace lumetra {
namespace {

using testing::cliCommand;
using testing::quotedFixture;
using testing::runCommand;
using testing::shellQuoted;

// The first control character other than a line feed or a tab (C0, DEL, or C1 as UTF-8), with
// what surrounds it.
std::string firstControlCharacter(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 =
            byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F || c1) {
            const std::size_t from = i < 20 ? 0 : i - 20;
            return "byte " + std::to_string(byte) + " in \"" + text.substr(from, 40) + "\"";
        }
    }
    return {};
}

// A file's names, labels, value labels and texts reach a terminal escaped, whatever the command
// and whether it succeeds or fails: none of its escape sequences can act on the terminal.
TEST(TerminalEscapes, NoCommandWritesAFilesControlCharacters) {
    testing::ScratchDirectory folder;
    const std::string file = quotedFixture("terminal-escapes.dta");
    const std::string name = shellQuoted("\x1b]0;PWN\a");
    const std::string weight = shellQuoted("w\x1b\x07z");
    const std::string commands[] = {
        "describe " + file,
        "describe --json " + file,
        "head " + file,
        "head --labels " + file,
        "head --sort " + name + " --where 'note != \"\"' " + file,
        "stats " + file,
        "stats --weight " + weight + " " + file,
        "stats --json " + file,
        "freq " + file + " " + name + " note",
        "freq --json " + file + " " + name,
        "freq --weight " + weight + " " + file + " " + name,
        "convert " + file + " -o " + shellQuoted((folder / "out.sav").string()),
        "convert " + file + " -o " + shellQuoted((folder / "out.xpt").string()) +
            " --xpt-version 5",
        "convert --to sav " + file + " --into " + shellQuoted(folder.path().string()),
        // Failures that name what the file holds, or what was typed after it.
        "stats " + file + " note",
        "freq " + file + " " + shellQuoted("\x1b]0;PWX\a"),
        "head --where " + shellQuoted("\x1b[2J > 1") + " " + file,
        "stats --weight note " + file,
    };
    for (const std::string& command : commands) {
        auto result = runCommand(cliCommand(command));
        EXPECT_LT(result.status, 3) << command;
        EXPECT_EQ(firstControlCharacter(result.standardOutput), "") << command;
        EXPECT_EQ(firstControlCharacter(result.standardError), "") << command;
    }

    // What was escaped is shown so, not left out.
    auto head = runCommand(cliCommand("head " + file));
    EXPECT_NE(head.standardOutput.find("\\x1B]0;PWN\\x07"), std::string::npos)
        << head.standardOutput;
    EXPECT_NE(head.standardOutput.find("cell\\x1B]0;T\\x07\\x7F\\x9B"), std::string::npos)
        << head.standardOutput;
}

// JSON for machines stays JSON: the controls in it are JSON's own escapes, and what they stand
// for is the file's text.
TEST(TerminalEscapes, JsonOutputsStayValidJson) {
    const std::string file = quotedFixture("terminal-escapes.dta");
    for (const std::string& command :
         {"describe --json " + file, "stats --json " + file, "freq --json " + file + " note"}) {
        auto result = runCommand(cliCommand(command));
        ASSERT_EQ(result.status, 0) << command << ": " << result.standardError;
        EXPECT_EQ(firstControlCharacter(result.standardOutput), "") << command;
        simdjson::dom::parser parser;
        simdjson::dom::element document;
        EXPECT_EQ(parser.parse(result.standardOutput).get(document), simdjson::SUCCESS)
            << command << ": " << result.standardOutput;
    }
    auto freq = runCommand(cliCommand("freq --json " + file + " note"));
    EXPECT_NE(freq.standardOutput.find(R"(cell\u001b]0;T\u0007\u007f\u009b)"), std::string::npos)
        << freq.standardOutput;
}

// An export into a pipe or a file is data: its bytes stay the file's. Shown on a terminal, it is
// words for a person, and escaped as every other word is.
TEST(TerminalEscapes, AnExportKeepsTheBytesAndATerminalSeesThemEscaped) {
    const std::string convert = "convert " + quotedFixture("terminal-escapes.dta") + " -o - --to ";
    auto csv = runCommand(cliCommand(convert + "csv"));
    ASSERT_EQ(csv.status, 0) << csv.standardError;
    EXPECT_NE(csv.standardOutput.find("\x1b]0;PWN\a"), std::string::npos);
    EXPECT_NE(csv.standardOutput.find("cell\x1b]0;T\x07\x7f\xc2\x9b"), std::string::npos);

    for (const char* format : {"csv", "tsv", "json"}) {
        // script(1) gives the command a terminal, whose line ends come back as "\r\n"; the
        // progress line, ours, is left out.
        auto shown =
            runCommand("script -qec " + shellQuoted(cliCommand(convert + format) + " 2>/dev/null") +
                       " /dev/null");
        ASSERT_EQ(shown.status, 0) << format << ": " << shown.standardOutput;
        std::string text = shown.standardOutput;
        std::erase(text, '\r');
        EXPECT_EQ(firstControlCharacter(text), "") << format;
        EXPECT_NE(text.find("cell"), std::string::npos) << format << ": " << text;
    }
}

} // namespace
} // namespace lumetra
