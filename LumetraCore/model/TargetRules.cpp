/*
 * Keeps one row of limits, abilities and report wording for each statistical target, built at
 * compile time, and hands a row out on request. The SPSS rows come from one function, and the
 * version 5 transport row is a changed copy of the version 8 one. A row is found by the numeric
 * value of its format, so the order of the table matters, and a compile-time check guards it.
 * Callers read the fields directly and use a method only to put a variable's name into the weight
 * advice.
 */
#include "LumetraCore/model/TargetRules.h"

#include <array>
#include <cstdint>
#include <limits>

namespace lumetra {

namespace {

// Infinity rather than a large number, so that a comparison with it lets through every finite
// double; negated, it serves as the lower bound too.
constexpr double noLimit = std::numeric_limits<double>::infinity();

// The sav and zsav rows differ in their format field alone, so a limit changed here changes for
// both.
constexpr TargetRules spss(StatisticalFormat format) {
    return {
        .format = format,
        .version = 0,
        .name = "SPSS",
        .kind = "SPSS",
        .package = SourcePackage::spss,
        .names = NameRule::spss,
        .namesIgnoreCase = true,
        .namesInCapitals = false,
        .namesMember = false,
        .variableLimit = SIZE_MAX,
        .variableLimitWords = "",
        .needsAVariable = true,
        .fileLabel = {SIZE_MAX, 64, "64 bytes"},
        .variableLabel = {SIZE_MAX, 256, "256 bytes"},
        .valueLabel = {SIZE_MAX, 120, "120 bytes"},
        .longestText = 32767,
        .longestTextWords = "32,767",
        .longerTexts = LongerTexts::cut,
        .keepsOwnStorage = false,
        .largestNumber = noLimit,
        .beyondLargest = "",
        .keepsTags = false,
        .tagsInCapitals = false,
        .tagsCalled = "tagged missing values",
        .labelsTags = false,
        .keepsUserMissing = true,
        .labelKeys = LabelKeys::anyValue,
        .lowestLabelKey = -noLimit,
        .highestLabelKey = noLimit,
        .highestLabelKeyWords = "",
        .namesLabelSets = false,
        .keepsLayout = true,
        .keepsAttributes = true,
        .keepsResponseSets = true,
        .documents = DocumentsKept::asDocumentLines,
        .namesWeight = true,
        .weightAdvice = "",
    };
}

// Data and label keys have separate bounds: 3,000,000,000 is within largestNumber, yet above
// highestLabelKey, so it can stand as a value but not carry a label.
constexpr TargetRules stata = {
    .format = StatisticalFormat::dta,
    .version = 0,
    .name = "Stata",
    .kind = "Stata",
    .package = SourcePackage::stata,
    .names = NameRule::stata,
    .namesIgnoreCase = false,
    .namesInCapitals = false,
    .namesMember = false,
    .variableLimit = SIZE_MAX, // release 119 past 32,767
    .variableLimitWords = "",
    .needsAVariable = false,
    // Stata counts characters; its fields hold four bytes for each.
    .fileLabel = {80, 4 * 80, "80 characters"},
    .variableLabel = {80, 4 * 80, "80 characters"},
    .valueLabel = {SIZE_MAX, 32000, "32,000 bytes"},
    .longestText = 2045, // longer ones are strLs
    .longestTextWords = "2,045",
    .longerTexts = LongerTexts::heldLong,
    .keepsOwnStorage = true,
    // Stata keeps larger doubles for its missing values.
    .largestNumber = 8.9884656743115795e+307,
    .beyondLargest = "numbers beyond Stata\u2019s range became system-missing",
    .keepsTags = true,
    .tagsInCapitals = false,
    .tagsCalled = "tagged missing values",
    .labelsTags = true,
    .keepsUserMissing = false,
    .labelKeys = LabelKeys::wholeNumbers,
    // Larger ones are its missing values.
    .lowestLabelKey = -2147483647,
    .highestLabelKey = 2147483620,
    .highestLabelKeyWords = "2,147,483,620",
    .namesLabelSets = true,
    .keepsLayout = false,
    .keepsAttributes = false,
    .keepsResponseSets = false,
    .documents = DocumentsKept::asNotes,
    .namesWeight = false,
    .weightAdvice = "a Stata file names no weight (weigh each command by it: [fweight={}] for "
                    "whole weights, [pweight={}] for others)",
};

// Also the base of the version 5 row: a change here reaches that row too, unless the field is set
// again there. The key bounds of 0 say nothing, since labelKeys is none.
constexpr TargetRules transport8 = {
    .format = StatisticalFormat::xpt,
    .version = 8,
    .name = "a SAS transport file",
    .kind = "a SAS transport file",
    .package = SourcePackage::sas,
    .names = NameRule::sas8,
    .namesIgnoreCase = true,
    .namesInCapitals = false,
    .namesMember = true,
    // Its header counts them in four digits.
    .variableLimit = 9999,
    .variableLimitWords = "9,999",
    .needsAVariable = false,
    .fileLabel = {SIZE_MAX, 40, "40 bytes"},
    .variableLabel = {SIZE_MAX, 256, "256 bytes"},
    .valueLabel = {SIZE_MAX, 0, ""},
    .longestText = 32767,
    .longestTextWords = "32,767",
    .longerTexts = LongerTexts::refusedUnlessCut,
    .keepsOwnStorage = false,
    // ReadStat's transport writer converts numbers to IBM's doubles exactly below 2^249 (IBM's
    // format reaches 7.2E75, but larger ones come out as its largest number); the largest below.
    .largestNumber = 0x1.fffffffffffffp+248,
    .beyondLargest = "numbers of \u00B19.0E74 or more, beyond what a SAS transport file is "
                     "written with exactly, became system-missing",
    .keepsTags = true,
    .tagsInCapitals = true,
    .tagsCalled = "special missing values",
    .labelsTags = false,
    .keepsUserMissing = false,
    .labelKeys = LabelKeys::none,
    .lowestLabelKey = 0,
    .highestLabelKey = 0,
    .highestLabelKeyWords = "",
    .namesLabelSets = false,
    .keepsLayout = false,
    .keepsAttributes = false,
    .keepsResponseSets = false,
    .documents = DocumentsKept::none,
    .namesWeight = false,
    .weightAdvice = "a SAS transport file names no weight (weigh each procedure by it: FREQ {} "
                    "for whole weights, WEIGHT {} for others)",
};

// Version 5: names of 8 capitals, labels of 40 bytes, texts of 200.
constexpr TargetRules transport5 = [] {
    // What is not assigned below stays as in version 8, such as the 9,999 variables and the 40
    // bytes of the file label. The kind stays as well, because it words what holds for both
    // versions.
    TargetRules rules = transport8;
    rules.version = 5;
    rules.name = "a SAS transport file of version 5";
    rules.names = NameRule::sas5;
    rules.namesInCapitals = true;
    rules.variableLabel = {SIZE_MAX, 40, "40 bytes"};
    // The number and its wording are separate fields and have to change together, or a report
    // would state another limit than the one applied.
    rules.longestText = 200;
    rules.longestTextWords = "200";
    return rules;
}();

// Looked up by the enumeration's value; the transport file's other version follows.
constexpr std::array<TargetRules, 5> rows = {
    spss(StatisticalFormat::sav), spss(StatisticalFormat::zsav), stata, transport8, transport5,
};

// Stops the build when a row stands at another index than its format's value, or names another
// package than statisticalFormats does. The version 5 row repeats xpt, so it could not pass at its
// own index and has to lie beyond the formats counted here.
static_assert([] {
    for (std::size_t i = 0; i < statisticalFormats.size(); ++i) {
        if (static_cast<std::size_t>(rows[i].format) != i ||
            rows[i].package != statisticalFormats[i].packageKind) {
            return false;
        }
    }
    return true;
}());

} // namespace

// The reference points into a constant table that lives as long as the program, so it may be kept.
// For xpt, versions other than 5 give the version 8 row; for the other formats the version is
// ignored.
const TargetRules& targetRules(StatisticalFormat format, int transportVersion) {
    if (format == StatisticalFormat::xpt && transportVersion == 5) {
        // Relies on the version 5 row being the last: a row for a new format goes before it.
        return rows.back();
    }
    // A value past the end of the table throws std::out_of_range instead of reading beyond it.
    return rows.at(static_cast<std::size_t>(format));
}

// Puts the name in place of every "{}": with "wt", Stata's advice reads "[fweight=wt]" and
// "[pweight=wt]". A row with no advice gives an empty string.
std::string TargetRules::weightAdviceFor(std::string_view variable) const {
    std::string advice;
    std::string_view rest = weightAdvice;
    // The position counts from the start of what is left, not of the whole advice. In "FREQ {}
    // for" it is 5: five characters and the name are appended, then seven are dropped. The
    // inserted name is never searched, so braces in it stay as they are.
    for (std::size_t at = rest.find("{}"); at != std::string_view::npos; at = rest.find("{}")) {
        advice.append(rest.substr(0, at)).append(variable);
        rest.remove_prefix(at + 2);
    }
    // What follows the last "{}", or the whole advice when it has none.
    return advice.append(rest);
}

} // namespace lumetra
