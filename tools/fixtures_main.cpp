// Generates the test fixtures and the sample data set at build time:
//   lumetra-fixtures FIXTURE_FOLDER SAMPLE_FILE
#include "tools/Fixtures.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumetra-fixtures FIXTURE_FOLDER SAMPLE_FILE\n");
        return 2;
    }
    try {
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
