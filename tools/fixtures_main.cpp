// Generates the test fixtures and the sample data set at build time:
//   lumetra-fixtures FIXTURE_FOLDER SAMPLE_FILE
// and, for tests that need a file that takes a while to convert:
//   lumetra-fixtures --large FILE ROWS
#include "tools/Fixtures.h"
#include "tools/LargeFile.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    const bool large = argc == 4 && std::string(argv[1]) == "--large";
    if (argc != 3 && !large) {
        std::fprintf(stderr, "usage: lumetra-fixtures FIXTURE_FOLDER SAMPLE_FILE\n"
                             "       lumetra-fixtures --large FILE ROWS\n");
        return 2;
    }
    try {
        if (large) {
            lumetra::tools::writeLargeFile(argv[2], lumetra::tools::SourceKind::spssPlain,
                                           std::stol(argv[3]));
            return 0;
        }
        lumetra::tools::writeFixtures(argv[1]);
        std::filesystem::path sample = argv[2];
        std::filesystem::create_directories(sample.parent_path());
        lumetra::tools::writeFieldSurvey(sample);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lumetra-fixtures: %s\n", error.what());
        return 1;
    }
    return 0;
}
