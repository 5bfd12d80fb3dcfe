// Generates the test fixtures and the sample data set at build time:
//   lumetra-fixtures FIXTURE_FOLDER SAMPLE_FILE
// and, for tests and trials that need large files:
//   lumetra-fixtures --large FILE ROWS            the benchmark's table (.sav, .zsav, .dta,
//                                                 .sas7bdat or .xpt, by FILE's extension)
//   lumetra-fixtures --wide FILE VARIABLES ROWS   a .sav of many numeric variables
//   lumetra-fixtures --labels FILE LABELS ROWS    a .sav whose variable has LABELS value labels
#include "tools/Fixtures.h"
#include "tools/LargeFile.h"
#include "tools/StressFiles.h"

#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>

namespace {

lumetra::tools::SourceKind kindOf(const std::filesystem::path& path) {
    using lumetra::tools::SourceKind;
    static const std::map<std::string, SourceKind> kinds = {
        {".sav", SourceKind::spssPlain},     {".zsav", SourceKind::spssZlib},
        {".dta", SourceKind::stata118},      {".sas7bdat", SourceKind::sasData},
        {".xpt", SourceKind::sasTransport5},
    };
    const auto found = kinds.find(path.extension().string());
    if (found == kinds.end()) {
        throw std::invalid_argument("name the file .sav, .zsav, .dta, .sas7bdat or .xpt");
    }
    return found->second;
}

int usage() {
    std::fprintf(stderr, "usage: lumetra-fixtures FIXTURE_FOLDER SAMPLE_FILE\n"
                         "       lumetra-fixtures --large FILE ROWS\n"
                         "       lumetra-fixtures --wide FILE VARIABLES ROWS\n"
                         "       lumetra-fixtures --labels FILE LABELS ROWS\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "--large" && argc == 4) {
            lumetra::tools::writeLargeFile(argv[2], kindOf(argv[2]), std::stol(argv[3]));
        } else if (mode == "--wide" && argc == 5) {
            lumetra::tools::writeWideFile(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
        } else if (mode == "--labels" && argc == 5) {
            lumetra::tools::writeLabelsFile(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
        } else if (argc == 3 && !mode.starts_with("--")) {
            lumetra::tools::writeFixtures(argv[1]);
            std::filesystem::path sample = argv[2];
            std::filesystem::create_directories(sample.parent_path());
            lumetra::tools::writeFieldSurvey(sample);
        } else {
            return usage();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lumetra-fixtures: %s\n", error.what());
        return 1;
    }
    return 0;
}
