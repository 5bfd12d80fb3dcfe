#pragma once

#include "LumetraCore/model/TargetDictionary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra {

// One thing the target file holds differently from the table: a name fitted to its rules, a
// label cut, values moved to its epoch, declarations it has no room for.
struct ConversionChange {
    // The variable's name in the table; empty for the file as a whole.
    std::string variable;
    // What changed, as a phrase: "renamed to “q1_a”: Stata names are letters, digits and _".
    std::string change;
    // Whether the change touches cells, and how many it did.
    bool touchesCells = false;
    std::uint64_t cells = 0;

    friend bool operator==(const ConversionChange&, const ConversionChange&) = default;
};

struct ConversionReport {
    std::vector<ConversionChange> changes;

    bool empty() const { return changes.empty(); }
    friend bool operator==(const ConversionReport&, const ConversionReport&) = default;
};

// One line a change: "“q1 a”: renamed to “q1_a”: Stata names are …", with " (12 cells)" for a
// change that touches cells; "The file: …" for the file's own. Empty for no changes.
std::string conversionReportText(const ConversionReport& report);

// {"target":"dta","changes":[{"variable":"q1 a","change":"…","cells":12}…]}; "variable" is
// null for the file's own changes, "cells" for changes that touch none.
std::string conversionReportJson(const ConversionReport& report, StatisticalFormat format);
// The same for a target named otherwise ("parquet").
std::string conversionReportJson(const ConversionReport& report, std::string_view target);

} // namespace lumetra
