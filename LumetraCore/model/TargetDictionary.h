#pragma once

#include "LumetraCore/model/ResponseSet.h"
#include "LumetraCore/model/StatisticalFormat.h"
#include "LumetraCore/model/Variable.h"
#include "LumetraCore/model/VariableLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// How one column is stored in the file written.
enum class TargetStorage : std::uint8_t { int8, int16, int32, float32, float64, text, longText };

struct TargetVariable {
    std::string name;
    std::string label;
    std::string format; // as the target names it; empty for the writer's default
    TargetStorage storage = TargetStorage::float64;
    std::uint32_t width = 0;           // bytes of a text column
    std::int32_t labelSet = -1;        // index into TargetDictionary::labelSets
    std::vector<MissingRange> missing; // SPSS user-missing values and ranges
    VariableLayout layout = {};        // SPSS's measure, column width and alignment
    Attributes attributes = {};        // SPSS's custom attributes

    friend bool operator==(const TargetVariable&, const TargetVariable&) = default;
};

struct TargetLabel {
    enum class Key : std::uint8_t { number, text, tagged };
    Key key = Key::number;
    double number = 0;
    std::string text; // the key of a text label
    char tag = 0;     // 'a' … 'z'
    std::string label;

    friend bool operator==(const TargetLabel&, const TargetLabel&) = default;
};

struct TargetLabelSet {
    std::string name;
    bool forText = false;
    std::vector<TargetLabel> labels;

    friend bool operator==(const TargetLabelSet&, const TargetLabelSet&) = default;
};

// Everything the writer process needs to know before the first row: the dictionary exactly as
// the target file will hold it, every name and label already fitted to the target's rules
// (sent as WriteRequest.h encodes it).
struct TargetDictionary {
    StatisticalFormat format = StatisticalFormat::sav;
    std::uint64_t rowCount = 0;
    std::string fileLabel;
    std::vector<TargetVariable> variables;
    std::vector<TargetLabelSet> labelSets;
    // SPSS document lines (80 bytes at most each) or Stata notes.
    std::vector<std::string> notes = {};
    // The variable an SPSS file weights its rows by, an index into variables; -1 for none.
    std::int32_t weight = -1;
    // SPSS's custom attributes of the file, and its multiple-response sets, their variables
    // named as the target names them.
    Attributes fileAttributes = {};
    std::vector<ResponseSet> responseSets = {};
    // A SAS transport file's version (5 or 8) and its member's (data set's) name.
    std::uint8_t transportVersion = 8;
    std::string memberName = {};

    friend bool operator==(const TargetDictionary&, const TargetDictionary&) = default;
};

} // namespace lumetra
