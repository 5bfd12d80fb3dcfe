/*
 * Runs the built lumetra-cli through a shell, or spawns it directly where a signal must reach it,
 * and checks what happens when things go wrong. Each test looks at three things a caller can see:
 * the exit status, the exact text on standard error and what remains on disk. Status 1 stands for
 * work that failed and 2 for a mistake in the arguments, while an end by pipe or signal gives 128
 * plus the signal's number. Tests that look for leftovers point TMPDIR at their own scratch
 * folder, so other programs' files cannot disturb them.
 */
#include "SmallTables.h"
#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <simdjson.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves it to the program to declare environ; the signal test copies it to build the
// child's environment.
extern char** environ;

namespace lumetra {
namespace {

using testing::cliCommand;
using testing::quotedFixture;
using testing::runCommand;
using testing::ScratchDirectory;
using testing::shellQuoted;

TEST(CliFaults, AnOutputThatIsTheSourceIsRefusedAndTheSourceKept) {
    ScratchDirectory folder;
    const auto source = folder / "s.sav";
    std::filesystem::copy_file(testing::fixture("mixed-plain.sav"), source);
    // The bytes are kept before the run, because opening the output for writing would already
    // empty a file that is also the source.
    const std::string before = testing::readFile(source);
    auto result = runCommand(cliCommand("convert " + shellQuoted(source.string()) + " -o " +
                                        shellQuoted(source.string()) + " --to sav"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.standardError,
              "Cannot write \u201Cs.sav\u201D: it is the file being converted.\n");
    EXPECT_EQ(testing::readFile(source), before);
}

// With a file the format follows from the extension; "-" has none, so --to must name it, and
// leaving it out is a usage mistake with status 2. Both routes must give the same bytes, and "TSV"
// in capitals is accepted.
TEST(CliFaults, StandardOutputAsTheDestination) {
    ScratchDirectory folder;
    auto file = runCommand(cliCommand("convert " + quotedFixture("mixed-plain.sav") + " -o " +
                                      shellQuoted((folder / "out.tsv").string())));
    ASSERT_EQ(file.status, 0) << file.standardError;
    auto streamed =
        runCommand(cliCommand("convert " + quotedFixture("mixed-plain.sav") + " -o - --to TSV"));
    ASSERT_EQ(streamed.status, 0) << streamed.standardError;
    EXPECT_EQ(streamed.standardOutput, testing::readFile(folder / "out.tsv"));

    auto noFormat = runCommand(cliCommand("convert " + quotedFixture("mixed-plain.sav") + " -o -"));
    EXPECT_EQ(noFormat.status, 2);
    EXPECT_NE(noFormat.standardError.find("needs --to"), std::string::npos);
}

TEST(CliFaults, AFailedWriteToStandardOutputIsAFailure) {
    for (const std::string& command :
         {"describe " + quotedFixture("mixed-plain.sav"),
          "convert " + quotedFixture("many-rows.sav") + " -o - --to csv"}) {
        // On Linux each write to /dev/full fails with "No space left on device". A short output
        // such as that of describe may sit in a buffer until the end, so a failure at the last
        // flush has to count as well. Standard error is not redirected, so the message can still
        // be read.
        auto result = runCommand(cliCommand(command) + " >/dev/full");
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_NE(result.standardError.find("standard output: No space left on device."),
                  std::string::npos)
            << command << ": " << result.standardError;
    }
}

// Huge numbers keep a finite spread; what overflows all the same is null, and the rest stays.
TEST(CliFaults, StatisticsThatOverflowAreNullAndTheRestStays) {
    ScratchDirectory folder;
    // The square of 1.5e300 is 2.25e600, far above the largest double (about 1.8e308), yet the
    // deviation itself is 1.5e300 times the square root of 2, about 2.12e300, and fits. For
    // 1.7e308 the same product is about 2.4e308, which does not fit, so sd is null. For 1 and 3
    // the squared deviations add up to 2; divided by n - 1 = 1 this gives the square root of 2.
    testing::makeTable(folder, {{"huge", {Cell::number(1.5e300), Cell::number(-1.5e300)}},
                                {"extreme", {Cell::number(1.7e308), Cell::number(-1.7e308)}},
                                {"small", {Cell::number(1), Cell::number(3)}}});
    auto result =
        runCommand(cliCommand("stats --json " + shellQuoted((folder / "small.sav").string())));
    ASSERT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(
        result.standardOutput,
        R"([{"name":"huge","n":2,"mean":0,"sd":2.121320343559643e+300,"min":-1.5e+300,"median":0,)"
        R"("max":1.5e+300},)"
        R"({"name":"extreme","n":2,"mean":null,"sd":null,"min":-1.7e+308,"median":0,)"
        R"("max":1.7e+308},)"
        R"({"name":"small","n":2,"mean":2,"sd":1.4142135623730951,"min":1,"median":2,"max":3}])"
        "\n");
}

// Names are bytes: none may break the JSON's encoding or act on the terminal.
TEST(CliFaults, FileNamesAreShownSafely) {
    ScratchDirectory folder;
    struct Case {
        std::string name;
        std::string shown; // on the terminal
        std::string json;  // the source in describe --json, once decoded
    };
    // A byte that is not UTF-8 becomes U+FFFD in both outputs. Control characters are spelled out
    // as \x and two hex digits on the terminal, but survive in the JSON, where escaping keeps them
    // harmless: a tab shows as \x09 in text and decodes to a tab again.
    const std::vector<Case> cases = {
        {"caf\xE9.sav", "caf\xEF\xBF\xBD.sav", "caf\xEF\xBF\xBD.sav"}, // Latin-1, not UTF-8
        {"red\x1B[31m.sav", "red\\x1B[31m.sav", "red\x1B[31m.sav"},    // an escape sequence
        {"tab\there.sav", "tab\\x09here.sav", "tab\there.sav"},
    };
    for (const auto& [name, shown, inJson] : cases) {
        std::filesystem::copy_file(testing::fixture("no-rows.sav"), folder / name);
        const auto quoted = shellQuoted((folder / name).string());
        auto text = runCommand(cliCommand("describe " + quoted));
        ASSERT_EQ(text.status, 0) << text.standardError;
        // The text output starts with the file name and a colon. Cutting at the first colon works
        // because none of the names contains one.
        EXPECT_EQ(text.standardOutput.substr(0, text.standardOutput.find(':')), shown);

        auto json = runCommand(cliCommand("describe --json " + quoted));
        ASSERT_EQ(json.status, 0);
        // The element points into memory the parser owns, so the parser has to live as long as the
        // document is read. simdjson rejects input that is not valid UTF-8, which makes a
        // successful parse a check of the encoding too.
        simdjson::dom::parser parser;
        simdjson::dom::element document;
        ASSERT_EQ(parser.parse(json.standardOutput).get(document), simdjson::SUCCESS)
            << json.standardOutput;
        EXPECT_EQ(std::string(document["source"].get_string().value()), inJson);

        // The file has no variable called "nothing", so this takes the error path, where the name
        // must not carry a raw escape character to the terminal either.
        auto failure = runCommand(cliCommand("stats " + quoted + " nothing"));
        EXPECT_EQ(failure.status, 1);
        EXPECT_EQ(failure.standardError.find('\x1B'), std::string::npos) << failure.standardError;
    }
}

TEST(CliFaults, WhatFailedIsNamedWithTheRightVerb) {
    ScratchDirectory folder;
    const std::filesystem::path locked = folder / "locked";
    std::filesystem::create_directory(locked);
    auto missingFolder = runCommand(cliCommand("convert " + quotedFixture("no-rows.sav") + " -o " +
                                               shellQuoted((folder / "nodir" / "x.csv").string())));
    EXPECT_EQ(missingFolder.status, 1);
    // The file appears by its name alone but the folder with its full path, since the folder is
    // what the user has to correct.
    EXPECT_EQ(missingFolder.standardError, "Cannot write \u201Cx.csv\u201D: its folder \u201C" +
                                               (folder / "nodir").string() +
                                               "\u201D does not exist.\n");
    // Setting TMPDIR in front of the command changes it for that command alone. The expected
    // message has two layers: the file that could not be read, then the cause in the temporary
    // folder.
    auto badTemporary = runCommand("TMPDIR=" + shellQuoted((folder / "none").string()) + " " +
                                   cliCommand("describe " + quotedFixture("no-rows.sav")));
    EXPECT_EQ(badTemporary.status, 1);
    EXPECT_EQ(badTemporary.standardError, "Cannot read \u201Cno-rows.sav\u201D: Cannot create the "
                                          "row storage in the temporary folder \u201C" +
                                              (folder / "none").string() +
                                              "\u201D: No such file or directory.\n");
}

TEST(CliFaults, ExpectedConveniences) {
    auto version = runCommand(cliCommand("--version"));
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match at the start alone, so this tests the prefix and leaves the
    // version number free.
    EXPECT_EQ(version.standardOutput.rfind("lumetra-cli ", 0), 0u) << version.standardOutput;

    auto typo = runCommand(cliCommand("describ " + quotedFixture("no-rows.sav")));
    EXPECT_EQ(typo.status, 2);
    EXPECT_NE(typo.standardError.find("Did you mean \u201Cdescribe\u201D?"), std::string::npos)
        << typo.standardError;

    // Usage mistakes in the program's own words, each status 2.
    const std::pair<std::string, std::string> mistakes[] = {
        {"--frob", "Unknown option \u201C--frob\u201D: a command comes first (describe, stats, "
                   "head, freq, codebook, compare, convert or append)."},
        {"", "Name a command: describe, stats, head, freq, codebook, compare, convert or append."},
        {"xyz", "Unknown command \u201Cxyz\u201D: name one of describe, stats, head, freq, "
                "codebook, compare, convert or append."},
        // Before the command, an option is either the command's, in the wrong place, or none.
        {"--frob describe " + quotedFixture("no-rows.sav"),
         "Unknown option \u201C--frob\u201D; a command comes first (describe, stats, head, freq, "
         "codebook, compare, convert or append), and its options after it."},
        {"--verbose describe " + quotedFixture("no-rows.sav"),
         "\u201C--verbose\u201D goes after the command: lumetra-cli describe --verbose \u2026"},
        {"stats " + quotedFixture("no-rows.sav") + " --frob",
         "Unknown option \u201C--frob\u201D for stats; lumetra-cli stats --help lists its "
         "options."},
        {"stats --frob", "Unknown option \u201C--frob\u201D for stats; lumetra-cli stats --help "
                         "lists its options."},
        // A value that looks like an option is the value of the option before it.
        {"head --sort -x --rows=2 -x " + quotedFixture("no-rows.sav"),
         "Unknown option \u201C-x\u201D for head; lumetra-cli head --help lists its options."},
        {"head " + quotedFixture("no-rows.sav") + " -n", "--rows needs a value after it."},
        {"describe " + quotedFixture("no-rows.sav") + " extra",
         "\u201Cextra\u201D is more than describe takes; lumetra-cli describe --help says what "
         "it takes."},
        {"head -n abc " + quotedFixture("no-rows.sav"),
         "\u201Cabc\u201D is not a number for --rows."},
        {"convert " + quotedFixture("no-rows.sav") + " -o out.parquet --compression gzip",
         "\u201Cgzip\u201D is not a choice for --compression: zstd, snappy or none."},
        {"convert " + quotedFixture("no-rows.sav") + " -o out.xpt --xpt-version 6",
         "\u201C6\u201D is not a choice for --xpt-version: 5 or 8."},
        {"convert " + quotedFixture("no-rows.sav") + " -o - --to pdf",
         "\u201Cpdf\u201D is no format lumetra-cli writes: csv, tsv, json, xlsx, parquet, sav, "
         "zsav, dta or xpt."},
    };
    // Each pair holds the arguments and the sentence they must produce; the closing hint is the
    // same for each and is added in the comparison. Standard error is compared whole, so a second
    // message would fail the test. Options are reported by their long name even when the short one
    // was typed: "-n abc" is answered with --rows.
    for (const auto& [arguments, sentence] : mistakes) {
        auto result = runCommand(cliCommand(arguments));
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_EQ(result.standardError, sentence + "\nRun lumetra-cli --help for every command.\n");
    }

    ScratchDirectory folder;
    // The format is found in two ways here: from an extension in capitals, and from --to in
    // capitals for a name without an extension.
    for (const std::string& arguments :
         {" -o " + shellQuoted((folder / "OUT.CSV").string()),
          " --to CSV -o " + shellQuoted((folder / "plain").string())}) {
        auto result = runCommand(cliCommand("convert " + quotedFixture("no-rows.sav") + arguments));
        EXPECT_EQ(result.status, 0) << arguments << ": " << result.standardError;
    }
    // With no rows to write, the CSV is still a complete file: the UTF-8 byte order mark, the
    // header and a CRLF.
    EXPECT_EQ(testing::readFile(folder / "OUT.CSV"), "\xEF\xBB\xBFx,y\r\n");
    EXPECT_EQ(testing::readFile(folder / "plain"), "\xEF\xBB\xBFx,y\r\n");
}

// A reader of standard output that goes away (… | head) ends the export quietly, with the status
// a pipe's end gives, and its staged copy is removed.
TEST(CliFaults, AClosedPipeLeavesNothingStaged) {
    ScratchDirectory temporary;
    for (const char* format : {"csv", "zsav", "xlsx"}) {
        // head leaves after ten bytes, so a later write by the program meets a closed pipe, and
        // 141 is 128 plus 13, the number of SIGPIPE. PIPESTATUS exists in bash but not in a plain
        // sh, hence the explicit bash -c, and it must be read by the very next command because
        // each command overwrites it. TMPDIR applies to the first command of the pipeline.
        const std::string pipeline =
            "TMPDIR=" + shellQuoted(temporary.path().string()) + " " +
            cliCommand(std::string("convert ") + quotedFixture("many-rows.sav") + " -o - --to " +
                       format) +
            " | head -c 10 >/dev/null; echo \"${PIPESTATUS[0]}\"";
        auto result = runCommand("bash -c " + shellQuoted(pipeline));
        EXPECT_EQ(result.standardOutput, "141\n") << format;
        EXPECT_EQ(result.standardError, "") << format;
        // Checked after each format and not once at the end, so the message names the format that
        // left something.
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << format;
    }
    // The same for what a command prints.
    const std::string head = cliCommand("head -n 20000 " + quotedFixture("many-rows.sav")) +
                             " | head -c 10 >/dev/null; echo \"${PIPESTATUS[0]}\"";
    // Many rows are asked for because a short output could fit into the pipe's buffer and be
    // written in full before head leaves, in which case no write would fail.
    auto printed = runCommand("bash -c " + shellQuoted(head));
    EXPECT_EQ(printed.standardOutput, "141\n");
    EXPECT_EQ(printed.standardError, "");
}

// A reader whose parent is gone has nobody to parse for: it stops before reading a byte.
TEST(CliFaults, TheReaderEndsWithItsParent) {
    auto reader = testing::cliExecutable().parent_path() / "lumetra-helper";
    // The shell opens a valid fixture on descriptor 3, so the refusal cannot come from unreadable
    // data. The descriptor number and the expected exit status 3 merely happen to be equal.
    auto result = runCommand(shellQuoted(reader.string()) + " spss x.sav 1 3<" +
                             quotedFixture("no-rows.sav"));
    EXPECT_EQ(result.status, 3);
}

// What a killed conversion left in the temporary folder goes with the next command, whatever it is.
TEST(CliFaults, AnyCommandSweepsTheWorkOfAKilledConversion) {
    ScratchDirectory temporary;
    // Forking a child that ends at once yields a process id that was real but no longer belongs to
    // a running process. _exit skips the exit handlers and buffered output the child inherited
    // from the test program. The waitpid matters too: until it is reaped, an ended child still
    // exists as a zombie and could pass for alive.
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ::waitpid(ended, nullptr, 0);
    // The folder's name carries the ended process's id, which ties the leftover work to a process
    // that is gone.
    const auto orphan = temporary / ("lumetra-work-" + std::to_string(ended) + "-0F5E-AB");
    std::filesystem::create_directories(orphan);
    testing::writeFile(orphan / "export.xlsx", "half a workbook");
    // describe has nothing to do with the orphaned export, so its removal shows that the sweep
    // does not depend on a conversion being run.
    auto result = runCommand("TMPDIR=" + shellQuoted(temporary.path().string()) + " " +
                             cliCommand("describe " + quotedFixture("mixed-plain.sav")));
    EXPECT_EQ(result.status, 0) << result.standardError;
    EXPECT_FALSE(std::filesystem::exists(orphan));
}

// Ctrl-C or a SIGTERM in the middle of a batch removes what it made and exits as signalled.
TEST(CliFaults, ASignalledBatchLeavesNothingBehind) {
    ScratchDirectory destination;
    ScratchDirectory temporary;
    std::vector<std::string> arguments = {
        testing::cliExecutable().string(), "convert", "--to", "xlsx", "--into",
        destination.path().string()};
    // Two hundred conversions of a large fixture keep the batch busy long enough for the signal to
    // arrive in the middle.
    for (int i = 0; i < 200; ++i) {
        arguments.push_back(testing::fixture("many-rows.sav").string());
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of the arguments vector, so no argument may be added
    // after this loop: growing the vector could move the strings. posix_spawn expects the list to
    // end with a null pointer.
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const std::string temporaryVariable = "TMPDIR=" + temporary.path().string();
    std::vector<char*> environment;
    // An inherited TMPDIR is left out before the new one is added, because with two entries of the
    // same name it is not settled which one the child reads.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string_view(*variable).rfind("TMPDIR=", 0) != 0) {
            environment.push_back(*variable);
        }
    }
    // posix_spawn takes pointers to non-const characters but does not change them. The string
    // behind this pointer has to stay alive until the spawn.
    environment.push_back(const_cast<char*>(temporaryVariable.c_str()));
    environment.push_back(nullptr);

    pid_t pid = 0;
    // The program is started without a shell in between, so pid is its own id and both the signal
    // and the wait reach it directly.
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environment.data()), 0);
    // Once the first file is written, the batch is well under way.
    while (!std::filesystem::exists(destination.path()) ||
           std::filesystem::is_empty(destination.path()) ||
           std::filesystem::is_empty(*std::filesystem::directory_iterator(destination.path()))) {
        // The loop's conditions must stay in this order: the destination has to exist before it is
        // tested for emptiness, and must hold an entry before the iterator is dereferenced. The
        // last one looks inside the batch folder for the first output.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The program has to end by exiting, not by being killed: it catches the signal, cleans up and
    // then returns 143, which is 128 plus 15 for SIGTERM. A process killed outright would have had
    // no chance to remove its folders, and WIFEXITED would be false.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 143);
    EXPECT_TRUE(std::filesystem::is_empty(destination.path())) << "the batch folder was left";
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "staging was left";
}

} // namespace
} // namespace lumetra
