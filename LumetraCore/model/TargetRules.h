#pragma once

#include "LumetraCore/model/StatisticalFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra {

// A limit on a text: so many characters and so many bytes (SIZE_MAX where there is none), and
// how a sentence says it.
struct TextLimit {
    std::size_t characters;
    std::size_t bytes;
    std::string_view words; // "80 characters", "256 bytes"
};

// Whose rules a variable name follows.
enum class NameRule : std::uint8_t { spss, stata, sas5, sas8 };
// What becomes of a text longer than the target's longest.
enum class LongerTexts : std::uint8_t { cut, heldLong, refusedUnlessCut };
// Which values a value label can be for.
enum class LabelKeys : std::uint8_t { anyValue, wholeNumbers, none };
// Where documents and notes go.
enum class DocumentsKept : std::uint8_t { asDocumentLines, asNotes, none };

// What one statistical target can hold, as its writer and its readers take it, and the words
// its conversion report uses. Every rule a conversion follows is read here: a new target is its
// row, its writer call and its tests.
struct TargetRules {
    StatisticalFormat format;
    // The version these rules are for where a target has several (a SAS transport file: 5 or
    // 8); 0 otherwise.
    int version;
    // How a sentence names it where its limits are meant ("as long as a SAS transport file of
    // version 5 keeps"), and where what every version lacks is ("a SAS transport file has
    // none").
    std::string_view name;
    std::string_view kind;
    // Whose epoch its dates count from and whose display formats it shows them with.
    SourcePackage package;

    NameRule names;
    bool namesIgnoreCase;
    // Names are written in capitals (told once for all, not name by name).
    bool namesInCapitals;
    // The file names its data set (a transport file's member).
    bool namesMember;
    // At most this many variables (SIZE_MAX: as many as the writer takes), and how it is said.
    std::size_t variableLimit;
    std::string_view variableLimitWords;
    // A file of no variables is refused by the package's own readers.
    bool needsAVariable;

    TextLimit fileLabel;
    TextLimit variableLabel;
    TextLimit valueLabel;

    // The longest text a text variable holds, in bytes, and how it is said ("32,767").
    std::uint32_t longestText;
    std::string_view longestTextWords;
    LongerTexts longerTexts;
    // Keeps the storage types of a variable from its own package (Stata's byte, int, long and
    // float).
    bool keepsOwnStorage;

    // The largest magnitude written exactly; beyond it a number becomes system-missing, told
    // by the sentence (empty when every double is kept).
    double largestNumber;
    std::string_view beyondLargest;

    // Tagged missing values (.a–.z): kept, named in capitals (.A–.Z), as the package calls them,
    // and whether value labels can be for them.
    bool keepsTags;
    bool tagsInCapitals;
    std::string_view tagsCalled;
    bool labelsTags;
    // User-missing values (codes and ranges declared missing).
    bool keepsUserMissing;

    LabelKeys labelKeys;
    // The whole numbers a label can be for, where labelKeys is wholeNumbers.
    double lowestLabelKey;
    double highestLabelKey;
    std::string_view highestLabelKeyWords;
    // Label sets keep their own names (Stata's are named like variables).
    bool namesLabelSets;

    // Measurement levels, column widths and alignments.
    bool keepsLayout;
    bool keepsAttributes;
    bool keepsResponseSets;
    DocumentsKept documents;
    // The file names its weight variable; else how the package's commands weigh by it, "{}"
    // standing for the variable's name.
    bool namesWeight;
    std::string_view weightAdvice;

    // The weight advice for a variable of this name.
    std::string weightAdviceFor(std::string_view variable) const;
};

// The rules of a target; transportVersion chooses among a SAS transport file's versions.
const TargetRules& targetRules(StatisticalFormat format, int transportVersion = 8);

} // namespace lumetra
