/*
 * Feeds a SourceWriter a table of pseudo-random rows, picking storage types and display formats by
 * whether the target is Stata, SAS or neither. The label set and the variables are declared before
 * begin(), because the rows refer to them by pointer. The generator starts from a constant and is
 * drawn in the same column order for every kind, so equal row counts give equal values across
 * formats.
 */
#include "tools/LargeFile.h"

#include <array>
#include <cstdint>
#include <string>

namespace lumetra::tools {

void writeLargeFile(const std::filesystem::path& path, SourceKind kind, long rowCount) {
    const bool stata = stataRelease(kind) != 0;
    // SAS keeps value labels in a catalog beside the data, and knows none of SPSS's formats.
    const bool sas = kind == SourceKind::sasData || kind == SourceKind::sasDataCompressed ||
                     kind == SourceKind::sasTransport5 || kind == SourceKind::sasTransport8;
    tools::SourceWriter file(path, kind);
    auto* levels =
        sas ? nullptr
            : file.addLabelSet(stata ? READSTAT_TYPE_INT32 : READSTAT_TYPE_DOUBLE, "levels");
    // For SAS kinds levels is null, so the loop body never runs and the integers stay unlabelled.
    for (int code = 1; levels != nullptr && code <= 5; ++code) {
        std::string label = "Level " + std::to_string(code);
        if (stata) {
            readstat_label_int32_value(levels, code, label.c_str());
        } else {
            readstat_label_double_value(levels, code, label.c_str());
        }
    }
    // Names built with to_string alone: GCC 12 at -O3 takes `"d" + std::to_string(i)` for an
    // overlapping copy (-Wrestrict).
    const auto name = [](char prefix, std::size_t i) {
        std::string text = std::to_string(i);
        text.insert(text.begin(), prefix);
        return text;
    };
    std::array<readstat_variable_t*, 10> doubles{};
    std::array<readstat_variable_t*, 5> integers{};
    std::array<readstat_variable_t*, 5> strings{};
    for (std::size_t i = 0; i < doubles.size(); ++i) {
        doubles[i] = file.addVariable(name('d', i), READSTAT_TYPE_DOUBLE, 0, "",
                                      stata ? "%10.0g"
                                      : sas ? "BEST12"
                                            : "F10.4");
    }
    for (std::size_t i = 0; i < integers.size(); ++i) {
        // SPSS has no integer storage: its "integers" are doubles holding whole numbers.
        integers[i] = file.addVariable(name('n', i),
                                       stata ? READSTAT_TYPE_INT32 : READSTAT_TYPE_DOUBLE, 0, "",
                                       stata ? "%8.0g"
                                       : sas ? ""
                                             : "F8.0");
        if (levels != nullptr) {
            readstat_variable_set_label_set(integers[i], levels);
        }
    }
    for (std::size_t i = 0; i < strings.size(); ++i) {
        // Ten bytes hold the longest text generated below, "item-9999", which has nine.
        strings[i] = file.addVariable(name('s', i), READSTAT_TYPE_STRING, 10, "",
                                      stata ? "%10s"
                                      : sas ? "$10"
                                            : "A10");
    }

    // The xorshift state must start nonzero: zero shifted and xored with itself stays zero
    // forever.
    std::uint64_t state = 88172645463325252ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    file.begin(rowCount);
    for (long row = 0; row < rowCount; ++row) {
        file.beginRow();
        for (auto* variable : doubles) {
            // The remainder runs from 0 to 99999999, so values span -5000 to 94999.999 in steps of
            // a thousandth; 12345678 becomes 12345.678 and then 7345.678.
            file.insertDouble(variable, static_cast<double>(next() % 100000000) / 1000.0 - 5000.0);
        }
        for (auto* variable : integers) {
            // Adding 1 moves the remainder 0 to 4 onto the labelled codes 1 to 5.
            auto code = static_cast<std::int32_t>(next() % 5 + 1);
            if (stata) {
                file.insertInt32(variable, code);
            } else {
                file.insertDouble(variable, code);
            }
        }
        for (auto* variable : strings) {
            file.insertString(variable, "item-" + std::to_string(next() % 10000));
        }
        file.endRow();
    }
    file.finish();
}

} // namespace lumetra::tools
