/*
 * Runs convertBatch on small fixture files and checks both outcomes: a finished run gives one new
 * folder of numbered files, a failed run gives an exception and a destination with nothing in it.
 * The progress callback doubles as a witness, recording which counts or file names were reported
 * and in what order. The results are then read back from disk through namesIn, so the tests judge
 * what was really left there.
 */
#include "LumetraCore/export/BatchConversion.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <regex>

namespace lumetra {
namespace {

using testing::ScratchDirectory;

// directory_iterator yields entries in no specified order, so the names are sorted before a test
// compares them with a fixed list.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BatchConversion, FileNamesAndMessage) {
    // The number is padded to three digits but never cut: 1 gives "001" and 1000 stays "1000".
    // Just the last extension is replaced, so "wave.final.sav" keeps its inner dot.
    EXPECT_EQ(batchFileName(1, "/data/survey.sav", TableFormat::csv), "001-survey.csv");
    EXPECT_EQ(batchFileName(42, "a.dta", TableFormat::json), "042-a.json");
    EXPECT_EQ(batchFileName(1000, "b.sav", TableFormat::tsv), "1000-b.tsv");
    EXPECT_EQ(batchFileName(7, "wave.final.sav", TableFormat::xlsx), "007-wave.final.xlsx");
    EXPECT_EQ(batchSuccessMessage(1, TableFormat::csv), "Exported 1 file as CSV.");
    EXPECT_EQ(batchSuccessMessage(12, TableFormat::xlsx), "Exported 12 files as XLSX.");
}

TEST(BatchConversion, ConvertsEachSourceIntoANewNumberedFolder) {
    ScratchDirectory destination;
    // The first and third sources are the same file on purpose: the number in front keeps their
    // outputs apart.
    std::vector<std::filesystem::path> sources{testing::fixture("mixed-plain.sav"),
                                               testing::fixture("mixed-118.dta"),
                                               testing::fixture("mixed-plain.sav")};
    std::vector<std::int64_t> reported;
    double lastFraction = 0;
    auto folder =
        convertBatch(sources, destination.path(), TableFormat::json, [&](const Progress& step) {
            EXPECT_EQ(step.total, 3);
            EXPECT_GE(step.fraction, lastFraction) << "progress went back";
            lastFraction = step.fraction;
            // Several steps may carry the same done count, so a count is kept when it differs from
            // the last one. A count that went back would appear as an extra entry and fail the
            // comparison with 0, 1, 2, 3.
            if (reported.empty() || reported.back() != step.done) {
                reported.push_back(step.done);
            }
        });
    EXPECT_EQ(folder.parent_path(), destination.path());
    EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("Converted [0-9A-F]{8}")));
    EXPECT_EQ(namesIn(folder),
              (std::vector<std::string>{"001-mixed-plain.json", "002-mixed-118.json",
                                        "003-mixed-plain.json"}));
    EXPECT_EQ(reported, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(lastFraction, 1.0);

    // A second run into the same destination must make its own folder instead of adding to the
    // first.
    auto second =
        convertBatch({testing::fixture("no-rows.sav")}, destination.path(), TableFormat::csv);
    EXPECT_NE(second, folder);
    EXPECT_EQ(namesIn(second), (std::vector<std::string>{"001-no-rows.csv"}));
}

TEST(BatchConversion, FirstFailureStopsTheRunAndRemovesTheFolder) {
    ScratchDirectory destination;
    ScratchDirectory sourceFolder;
    // The third source exists but holds plain text, so it fails on its content. The fourth is
    // never created: reaching it would add its name to the attempted list.
    testing::writeFile(sourceFolder / "broken.sav", "this is not SPSS");
    std::vector<std::filesystem::path> sources{
        testing::fixture("mixed-plain.sav"), testing::fixture("no-rows.sav"),
        sourceFolder / "broken.sav", sourceFolder / "never-opened.sav",
        testing::fixture("mixed.zsav")};
    std::vector<std::string> attempted;
    try {
        convertBatch(sources, destination.path(), TableFormat::csv, [&](const Progress& step) {
            if (attempted.empty() || attempted.back() != step.file.filename().string()) {
                attempted.push_back(step.file.filename().string());
            }
        });
        FAIL() << "converted a broken source";
    } catch (const orvo::OrvoError& error) {
        EXPECT_STREQ(
            error.what(),
            "Cannot read \u201Cbroken.sav\u201D: Expected an SPSS (.sav, .zsav, "
            ".por), Stata (.dta) or SAS (.sas7bdat, .xpt) data file. Nothing was converted.");
    }
    EXPECT_EQ(attempted,
              (std::vector<std::string>{"mixed-plain.sav", "no-rows.sav", "broken.sav"}));
    // Two sources come before the broken one, so the run has work to undo by the time it fails.
    EXPECT_TRUE(namesIn(destination.path()).empty());
}

TEST(BatchConversion, MissingDestinationFailsBeforeAnythingIsWritten) {
    ScratchDirectory parent;
    try {
        convertBatch({testing::fixture("no-rows.sav")}, parent / "gone", TableFormat::csv);
        FAIL() << "converted into a missing folder";
    } catch (const orvo::SystemError& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
        EXPECT_STREQ(error.what(),
                     "Cannot convert into \u201Cgone\u201D: there is no such folder. Nothing was "
                     "converted.");
    }
    // An empty parent shows that the missing destination was not created along the way.
    EXPECT_TRUE(namesIn(parent.path()).empty());
}

} // namespace
} // namespace lumetra
