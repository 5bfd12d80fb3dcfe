#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/OrvoError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace lumetra {
namespace {

// Inputs that once crashed something (found by scripts/fuzz), kept as files: each must end in a
// sentence naming the file, in the library and on the command line, never in a signal.
std::vector<std::filesystem::path> regressionFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(LUMETRA_TEST_SOURCE_DIR "/regressions")) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(RegressionFiles, EachEndsInASentence) {
    auto files = regressionFiles();
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const std::string prefix = "Cannot read \u201C" + file.filename().string() + "\u201D: ";
        try {
            DataTable::open(file);
            ADD_FAILURE() << file << " opened";
        } catch (const orvo::OrvoError& error) {
            // The installed ReadStat reports a conversion error (its own words, which the command
            // line and the application put after the file's name); a sanitizer build of the
            // reader stops at the bad read instead, reported as a damaged file.
            EXPECT_FALSE(std::string(error.what()).empty());
        }
        auto result = testing::runCommand(
            testing::cliCommand("describe " + testing::shellQuoted(file.string())));
        EXPECT_EQ(result.status, 1) << file;
        // The sentence is the last line (a sanitizer build of the reader reports above it).
        std::string errors = result.standardError;
        while (!errors.empty() && errors.back() == '\n') {
            errors.pop_back();
        }
        std::string lastLine = errors.substr(
            errors.find_last_of('\n') == std::string::npos ? 0 : errors.find_last_of('\n') + 1);
        EXPECT_EQ(lastLine.rfind(prefix, 0), 0u) << result.standardError;
    }
}

} // namespace
} // namespace lumetra
