#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraCore/view/RowChoice.h"
#include "OrvoKit/LandlockAbi.h"
#include "OrvoKit/OrvoError.h"
#include "TestSupport.h"
#include "helper/Sandbox.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace lumetra {
namespace {

using namespace std::chrono_literals;

using testing::hasChildren;

class FakeReaderTest : public ::testing::TestWithParam<const char*> {
protected:
    // The mode is set before each open and removed afterwards, so that it does not carry over into
    // tests that follow in the same process.
    void SetUp() override { ::setenv("LUMETRA_FAKE_READER", GetParam(), 1); }
    void TearDown() override { ::unsetenv("LUMETRA_FAKE_READER"); }
};

// Whatever the reader does wrong, the open fails with one sentence and leaves nothing behind.
TEST_P(FakeReaderTest, MisbehavingReaderIsADamagedFile) {
    HelperOptions options{LUMETRA_FAKE_READER_PATH, 500ms, {}};
    const std::size_t descriptorsBefore = testing::openDescriptorCount();
    try {
        DataTable::open(testing::fixture("mixed-plain.sav"), {}, {}, options,
                        [](std::shared_ptr<const DataTable>) {
                            ADD_FAILURE() << "showed first rows from a broken reader";
                        });
        FAIL() << "opened through a broken reader";
    } catch (const orvo::OrvoError& error) {
        EXPECT_STREQ(error.what(), "Cannot read \u201Cmixed-plain.sav\u201D: the file is damaged "
                                   "(the helper stopped unexpectedly).");
    }
    EXPECT_FALSE(hasChildren());
    EXPECT_EQ(testing::openDescriptorCount(), descriptorsBefore);
}

INSTANTIATE_TEST_SUITE_P(Modes, FakeReaderTest,
                         ::testing::Values("crash", "hang", "truncated", "garbage", "silent",
                                           "exit", "lies", "miscounts", "peeks", "empty-set"));

// A helper killed or stopped from outside (the kernel short of memory, a person, a service
// manager) is no fault of the file.
TEST(ReaderProcess, AKilledHelperIsNotADamagedFile) {
    for (const char* mode : {"killed", "terminated"}) {
        ::setenv("LUMETRA_FAKE_READER", mode, 1);
        HelperOptions options{LUMETRA_FAKE_READER_PATH, 500ms, {}};
        try {
            DataTable::open(testing::fixture("mixed-plain.sav"), {}, {}, options);
            ADD_FAILURE() << "opened through a helper that was " << mode;
        } catch (const orvo::OrvoError& error) {
            EXPECT_STREQ(error.what(),
                         "Cannot read \u201Cmixed-plain.sav\u201D: Lumetra\u2019s helper program "
                         "was killed (by another program, or by the system when memory ran "
                         "short); try again.")
                << mode;
            EXPECT_EQ(error.failure().kind, orvo::FailureKind::helper) << mode;
        }
    }
    ::unsetenv("LUMETRA_FAKE_READER");
    EXPECT_FALSE(hasChildren());
}

// Rows of fewer cells than the variables are found where they are read, never indexed past.
TEST(ReaderProcess, RowsOfTheWrongLengthAreRefusedWhereTheyAreRead) {
    ::setenv("LUMETRA_FAKE_READER", "short-rows", 1);
    HelperOptions options{LUMETRA_FAKE_READER_PATH, 500ms, {}};
    auto table = DataTable::open(testing::fixture("mixed-plain.sav"), {}, {}, options);
    ::unsetenv("LUMETRA_FAKE_READER");
    ASSERT_EQ(table->variables().size(), 2u);
    const std::size_t columns[] = {0, 1};
    EXPECT_THROW(table->statistics(columns), orvo::OrvoError);
    EXPECT_THROW(table->row(0), orvo::OrvoError);
    std::string record;
    EXPECT_THROW(table->row(0, 1, 1, record), orvo::OrvoError);
}

// A reader asked for some columns that sends others has not read the file as asked: the file is
// refused as damaged, never shown with columns it was not asked for.
TEST(ReaderProcess, ColumnsNotAskedForAreADamagedFile) {
    ::setenv("LUMETRA_FAKE_READER", "two-columns", 1);
    HelperOptions options{LUMETRA_FAKE_READER_PATH, 500ms, {}};
    EXPECT_EQ(
        DataTable::open(testing::fixture("mixed-plain.sav"), {}, {}, options)->variables().size(),
        2u);
    options.columns = {1};
    try {
        DataTable::open(testing::fixture("mixed-plain.sav"), {}, {}, options);
        ADD_FAILURE() << "opened with columns not asked for";
    } catch (const orvo::OrvoError& error) {
        EXPECT_STREQ(error.what(), "Cannot read \u201Cmixed-plain.sav\u201D: the file is damaged "
                                   "(the helper stopped unexpectedly).");
    }
    ::unsetenv("LUMETRA_FAKE_READER");
}

// A reader asked for the rows a condition keeps can only leave rows out, as the file could have
// made it: a row it keeps that the condition refuses, a row the file does not have, or rows told
// without their numbers in the file are a damaged file, never rows shown.
TEST(ReaderProcess, RowsTheConditionRefusesAreADamagedFile) {
    HelperOptions options{LUMETRA_FAKE_READER_PATH, 500ms, {}};
    for (const char* name : {"x0", "x1"}) {
        Variable number;
        number.name = name;
        number.kind = "Float64";
        number.format = "F8.0";
        options.conditionVariables.push_back(number);
    }
    options.condition = "x0 >= 1";
    const std::string damaged = "Cannot read \u201Cmixed-plain.sav\u201D: the file is damaged "
                                "(the helper stopped unexpectedly).";
    for (const char* mode : {"keeps-all", "rows-past", "two-columns"}) {
        ::setenv("LUMETRA_FAKE_READER", mode, 1);
        try {
            const auto table =
                DataTable::open(testing::fixture("mixed-plain.sav"), {}, {}, options);
            chooseRows(*table, {options.condition, {}});
            ADD_FAILURE() << mode << ": rows the condition refuses were taken";
        } catch (const orvo::OrvoError& error) {
            EXPECT_EQ(error.what(), damaged) << mode;
        }
    }
    ::unsetenv("LUMETRA_FAKE_READER");
}

// Whatever the writer of an SPSS, Stata or SAS transport file does wrong, the export ends in a
// sentence, the destination stays as it was, and no process is left: one that stops taking the
// request is ended, not waited on for ever.
TEST(ReaderProcess, AMisbehavingWriterIsASentenceAndLeavesTheDestination) {
    struct Case {
        const char* mode;
        const char* sentence;
    };
    const Case cases[] = {
        {"writer-dies", "Cannot write \u201Cout.sav\u201D: the helper stopped unexpectedly."},
        {"writer-never-reads", "Cannot write \u201Cout.sav\u201D: the helper stopped answering."},
        {"writer-miscounts", "Cannot write \u201Cout.sav\u201D: the helper stopped unexpectedly."},
    };
    const auto table = DataTable::open(testing::fixture("many-rows.sav"));
    testing::ScratchDirectory folder;
    testing::writeFile(folder / "out.sav", "precious");
    for (const Case& test : cases) {
        ::setenv("LUMETRA_FAKE_READER", test.mode, 1);
        ExportOptions options;
        options.helper = {LUMETRA_FAKE_READER_PATH, 500ms, {}};
        try {
            TableExport::write(*table, TableFormat::sav, folder / "out.sav", {}, {}, options);
            ADD_FAILURE() << test.mode << ": written through a broken writer";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), test.sentence) << test.mode;
        }
        EXPECT_EQ(testing::readFile(folder / "out.sav"), "precious") << test.mode;
        EXPECT_FALSE(hasChildren()) << test.mode;
    }
    ::unsetenv("LUMETRA_FAKE_READER");
}

// A parser that aborts inside the reader prints the C library's complaint; the user sees only the
// sentence, unless the diagnostics are asked for.
TEST(ReaderProcess, TheReadersOwnMessagesReachStandardErrorOnlyWhenAsked) {
    ::setenv("LUMETRA_FAKE_READER", "noisy-abort", 1);
    for (const bool shown : {false, true}) {
        HelperOptions options{LUMETRA_FAKE_READER_PATH, 5s, {}};
        options.showDiagnostics = shown;
        ::testing::internal::CaptureStderr();
        EXPECT_THROW(DataTable::open(testing::fixture("mixed-plain.sav"), {}, {}, options),
                     orvo::OrvoError);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed.find("double free") != std::string::npos, shown) << printed;
    }
    ::unsetenv("LUMETRA_FAKE_READER");
}

TEST(ReaderProcess, MissingReaderIsAClearError) {
    HelperOptions options;
    options.executable = "/nonexistent/lumetra-helper";
    try {
        DataTable::open(testing::fixture("mixed-plain.sav"), {}, {}, options);
        FAIL() << "opened without a reader";
    } catch (const orvo::OrvoError& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot read \u201Cmixed-plain.sav\u201D: Lumetra\u2019s helper program is "
                     "missing (looked for \u201C/nonexistent/lumetra-helper\u201D).");
    }
}

TEST(ReaderProcess, RealReaderLeavesNothingBehind) {
    const std::size_t descriptorsBefore = testing::openDescriptorCount();
    {
        // The block ends the table's life before descriptors are counted, so whatever an open
        // table holds is not mistaken for a leak.
        auto table = DataTable::open(testing::fixture("mixed-118.dta"));
        EXPECT_EQ(table->rowCount(), 3);
    }
    // A file that the real reader refuses takes the failure path, which has to clean up just as
    // the successful open does.
    EXPECT_ANY_THROW(DataTable::open(testing::fixture("infinity.sav")));
    EXPECT_FALSE(hasChildren());
    EXPECT_EQ(testing::openDescriptorCount(), descriptorsBefore);
}

TEST(ReaderProcess, LegacyCodePageIsConvertedInsideTheSandbox) {
    for (const char* name : {"legacy-1252.dta", "legacy-1252-113.dta"}) {
        auto table = DataTable::open(testing::fixture(name));
        // The euro sign tells the code page apart: Windows-1252 has it at byte 80, where Latin-1
        // has a control character. The accented letters alone would read the same in both.
        EXPECT_EQ(table->variables().at(0).label, "Caf\u00e9 \u20ac price") << name;
        EXPECT_EQ(table->row(0).at(0), Cell::text("na\u00efve caf\u00e9")) << name;
    }
}

// What the helper costs per open is measured by the benchmark; here only that many opens
// in a row succeed and leave nothing behind.
TEST(ReaderProcess, ManyTinyOpensLeaveNothingBehind) {
    const std::size_t descriptorsBefore = testing::openDescriptorCount();
    // Repetition makes a small leak plain: one descriptor lost per open would raise the count by
    // 20.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(DataTable::open(testing::fixture("no-rows.sav"))->rowCount(), 0);
    }
    EXPECT_FALSE(hasChildren());
    EXPECT_EQ(testing::openDescriptorCount(), descriptorsBefore);
}

TEST(Sandbox, RefusesWhatAHijackedReaderWouldTry) {
    testing::ScratchDirectory folder;
    auto result = testing::runCommand(testing::shellQuoted(LUMETRA_SANDBOX_PROBE_PATH) + " " +
                                      testing::shellQuoted(folder.path().string()));
    ASSERT_EQ(result.status, 0) << result.standardError;
    // Where the kernel offers Landlock, the reader reads nothing but the character-set
    // converters; elsewhere the system-call filter alone keeps it from writing.
    const bool landlock = orvo::landlockAbi() > 0;
    EXPECT_EQ(result.standardOutput,
              std::string("socket refused\n"
                          "create refused\n"
                          "write-open refused\n") +
                  (landlock ? "read-open refused\n" : "read-open allowed\n") +
                  "converter-open allowed\n"
                  "fork refused\n"
                  "exec refused\n"
                  "ptrace refused\n"
                  "thread allowed\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "created"));
}

// The extra argument puts the probe in the writer's role. Unlike the reader's, this expectation
// has no branch for Landlock: plain reads and the character-set converters are refused whatever
// the kernel offers.
TEST(Sandbox, AWriterOpensNoFileAtAll) {
    testing::ScratchDirectory folder;
    auto result = testing::runCommand(testing::shellQuoted(LUMETRA_SANDBOX_PROBE_PATH) + " " +
                                      testing::shellQuoted(folder.path().string()) + " writer");
    ASSERT_EQ(result.status, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "socket refused\n"
                                     "create refused\n"
                                     "write-open refused\n"
                                     "read-open refused\n"
                                     "converter-open refused\n"
                                     "fork refused\n"
                                     "exec refused\n"
                                     "ptrace refused\n"
                                     "thread allowed\n");
}

namespace encodings {

HelperOptions readAs(std::string encoding) {
    HelperOptions options;
    options.encoding = std::move(encoding);
    return options;
}

TEST(TextEncoding, AFileThatDeclaresTheWrongEncodingOpensWithReplacementsAndReadsRightInItsOwn) {
    auto declared = DataTable::open(testing::fixture("misdeclared-1252.sav"));
    EXPECT_EQ(declared->row(0).at(1), Cell::text("na\uFFFDve"));
    EXPECT_EQ(declared->variables().at(0).label, "Lieu \uFFFD visiter");
    EXPECT_EQ(declared->variables().at(0).labels.at("1"), "Caf\uFFFD");
    // One byte in the value, one in the variable label, one in the value label.
    EXPECT_EQ(declared->textDecoding(), (TextDecoding{"", 3}));

    // The same file again, now with the encoding it was really written in: bytes EF, E0 and E9
    // become ï, à and é, and nothing is replaced. The plain ASCII text of row 1 reads the same as
    // ever.
    auto reread =
        DataTable::open(testing::fixture("misdeclared-1252.sav"), {}, {}, readAs("windows-1252"));
    EXPECT_EQ(reread->row(0).at(1), Cell::text("na\u00EFve"));
    EXPECT_EQ(reread->row(1).at(1), Cell::text("plain"));
    EXPECT_EQ(reread->variables().at(0).label, "Lieu \u00E0 visiter");
    EXPECT_EQ(reread->variables().at(0).labels.at("1"), "Caf\u00E9");
    EXPECT_EQ(reread->textDecoding(), (TextDecoding{"windows-1252", 0}));
}

TEST(TextEncoding, AByteThatIsNoCharacterBecomesAReplacementInsteadOfRefusingTheFile) {
    // Stata 117 is read as Windows-1252, where the byte 81 means nothing.
    for (const std::string encoding : {"", "windows-1252"}) {
        auto table = DataTable::open(testing::fixture("stray-byte.dta"), {}, {}, readAs(encoding));
        // The replacement stands exactly where the byte was, and the letters on both sides
        // survive.
        EXPECT_EQ(table->row(0).at(0), Cell::text("a\uFFFDb")) << encoding;
        EXPECT_EQ(table->textDecoding().replacedBytes, 1u) << encoding;
    }
    // The same bytes read as UTF-8, which ReadStat passes through untouched.
    auto asUtf8 = DataTable::open(testing::fixture("stray-byte.dta"), {}, {}, readAs("UTF-8"));
    // In UTF-8 the byte 81 can only continue a character, and after the letter a there is none to
    // continue. It is therefore replaced here too, and counted once.
    EXPECT_EQ(asUtf8->row(0).at(0), Cell::text("a\uFFFDb"));
    EXPECT_EQ(asUtf8->textDecoding().replacedBytes, 1u);
}

TEST(TextEncoding, AnUnknownEncodingIsRefusedWithASentence) {
    try {
        DataTable::open(testing::fixture("mixed-plain.sav"), {}, {}, readAs("klingon-8"));
        FAIL() << "opened";
    } catch (const orvo::OrvoError& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot open \u201Cmixed-plain.sav\u201D as \u201Cklingon-8\u201D: "
                     "this system knows no text encoding of that name.");
    }
    // The refusal must leave no process either, whether or not a reader was started before the
    // name was found to be unknown.
    EXPECT_FALSE(hasChildren());
}

} // namespace encodings

} // namespace
} // namespace lumetra
