#pragma once

#include "LumetraCore/model/ResponseSet.h"
#include "LumetraCore/model/VariableLayout.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra::helper {

// What an SPSS system file's dictionary holds that ReadStat does not pass on: the attributes of
// the file and of its variables (extension records 17 and 18) and its multiple-response sets
// (7 and 19), read by a walk of our own over the dictionary's records. Texts are taken as UTF-8,
// which is what every SPSS since 16 and every other writer of Unicode files writes.
struct SavExtensions {
    Attributes fileAttributes;
    // By the name the record gives, which is the long name or the 8-byte short one.
    std::vector<std::pair<std::string, Attributes>> variableAttributes;
    std::vector<ResponseSet> responseSets; // their variables as the record names them
    // Each variable's alignment (extension record 11), by its short name as its record gives
    // it: ReadStat reads the record's measure and width, but passes no alignment on.
    std::vector<std::pair<std::string, Alignment>> alignments;
    // Short name → long name, from extension record 13, to find the variables named short.
    std::map<std::string, std::string> longNames;
    // The missing values of texts wider than 8 bytes (extension record 22), by the name the record
    // gives, each as its 8 bytes. The record is read here, not by ReadStat, which refuses the
    // layout PSPP writes (a length before each value, not one for them all): `hiddenRecordsAt`
    // are where their subtypes lie, for the parse to hide those records from ReadStat.
    std::vector<std::pair<std::string, std::vector<std::string>>> longTextMissingValues;
    std::vector<std::uint64_t> hiddenRecordsAt;
    bool bigEndian = false;
    // One sentence a record or set that is out of shape and was left out.
    std::vector<std::string> warnings;
};

// The extensions of the .sav or .zsav on the descriptor, or nothing when it is no SPSS system
// file whose dictionary can be walked (ReadStat then says what is wrong with it).
std::optional<SavExtensions> readSavExtensions(int descriptor);

// The parsers of the records' payloads, each adding a sentence to warnings for what it leaves
// out. `record` names the record in that sentence.
Attributes parseFileAttributes(std::string_view payload, std::vector<std::string>& warnings);
std::vector<std::pair<std::string, Attributes>>
parseVariableAttributes(std::string_view payload, std::vector<std::string>& warnings);
// `extended`: a record of subtype 19, which may hold extended dichotomy sets ("E").
std::vector<ResponseSet> parseResponseSets(std::string_view payload,
                                           std::vector<std::string>& warnings);
// The alignments of a display record of `count` numbers (three a variable, or two in files of
// SPSS 13 and before) for the variables of these short names; empty when the count does not fit.
std::vector<std::pair<std::string, Alignment>>
parseAlignments(std::span<const std::int32_t> numbers, const std::vector<std::string>& shortNames);
// Extension record 22: per variable its name's length and bytes, a byte counting its 1 to 3
// values, then their length once and the values, or (as PSPP writes it) each value's length
// before it. Nothing, and a warning, for a record that reads in neither layout.
std::vector<std::pair<std::string, std::vector<std::string>>>
parseLongTextMissingValues(std::string_view payload, bool bigEndian,
                           std::vector<std::string>& warnings);
// "SHORT=Long\tSHORT2=Long2".
std::map<std::string, std::string> parseLongNames(std::string_view payload);

} // namespace lumetra::helper
