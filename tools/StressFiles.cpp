/*
 * Builds two kinds of synthetic uncompressed SPSS file through SourceWriter, one with many columns
 * and one with a large value label set. Both declare their variables before begin(), then fill row
 * by row, and end with finish(). Values come from row and column arithmetic, so the same arguments
 * give the same data.
 */
#include "tools/StressFiles.h"

#include "tools/SourceWriter.h"

#include <string>
#include <vector>

namespace lumetra::tools {

void writeWideFile(const std::filesystem::path& path, int variables, int rows) {
    SourceWriter file(path, SourceKind::spssPlain);
    std::vector<readstat_variable_t*> columns;
    for (int i = 0; i < variables; ++i) {
        // Appended in pieces: GCC 12 at -O3 takes `"v" + to_string(i)` for an overlapping copy.
        std::string name = "v";
        name += std::to_string(i + 1);
        std::string label = "Question ";
        label += std::to_string(i + 1);
        columns.push_back(file.addVariable(name, READSTAT_TYPE_DOUBLE, 0, label, "F8.2"));
    }
    file.begin(rows);
    for (int row = 0; row < rows; ++row) {
        file.beginRow();
        for (int i = 0; i < variables; ++i) {
            // Varies by row and column with one decimal: row 2, i 3 gives (62 + 21) % 1000 / 10.0
            // = 8.3.
            file.insertDouble(columns[static_cast<std::size_t>(i)],
                              (row * 31 + i * 7) % 1000 / 10.0);
        }
        file.endRow();
    }
    file.finish();
}

void writeLabelsFile(const std::filesystem::path& path, int labels, int rows) {
    SourceWriter file(path, SourceKind::spssPlain);
    auto* codes = file.addLabelSet(READSTAT_TYPE_DOUBLE, "codes");
    for (int code = 1; code <= labels; ++code) {
        std::string text = "Occupation group number ";
        text += std::to_string(code);
        readstat_label_double_value(codes, code, text.c_str());
    }
    auto* id = file.addVariable("id", READSTAT_TYPE_DOUBLE, 0, "Respondent", "F8.0");
    auto* code = file.addVariable("occupation", READSTAT_TYPE_DOUBLE, 0, "Occupation", "F8.0");
    readstat_variable_set_label_set(code, codes);
    auto* score = file.addVariable("score", READSTAT_TYPE_DOUBLE, 0, "Score", "F8.2");
    file.begin(rows);
    for (int row = 0; row < rows; ++row) {
        file.beginRow();
        file.insertDouble(id, row + 1);
        // The + 1 matches labels numbered from 1. With 1000 labels, row 1 gives 7919 % 1000 + 1 =
        // 920, so neighbouring rows land far apart in the label set.
        file.insertDouble(code, row * 7919 % labels + 1);
        file.insertDouble(score, (row * 31) % 1000 / 10.0);
        file.endRow();
    }
    file.finish();
}

} // namespace lumetra::tools
