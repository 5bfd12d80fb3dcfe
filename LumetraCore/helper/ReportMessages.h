#pragma once

#include "LumetraCore/model/TableDictionary.h"
#include "LumetraCore/model/Variable.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace lumetra {

// The payload of each report frame (HelperProtocol.h's Frame), written by the helper and read by
// the application: each message's encode beside its decode, so the two cannot drift apart.
// Every decode trusts nothing and throws ReportError for a payload out of shape.

// A report that is out of shape; the application shows it as a damaged-file failure.
class ReportError : public std::exception {
public:
    const char* what() const noexcept override { return "The helper's report is malformed."; }
};

// A failure the helper raised, carried over the pipe.
struct HelperFailure {
    bool isSystemError = false;
    int errorNumber = 0;
    // Whether the sentence names the file the helper works on (its own words say more than the
    // cause: "Row 12 of “x.sav” …"); otherwise it is the cause, and the application names it.
    bool namesFile = false;
    std::string sentence;
    // For a file of which something can still be opened (DamagedFileError): what opening it as
    // a damaged file shows; empty otherwise.
    std::string whatOpensDamaged = {};
    // For a file whose texts another encoding reads (EncodingError).
    bool anotherEncodingReads = false;
};

namespace reportMessages {

// variableCount, firstRows: one count.
std::string encodeCount(std::uint64_t count);
std::uint64_t decodeCount(std::string_view payload);

// variable: the variable's value-label set name, then the variable without its labels.
std::string encodeVariable(const std::string& set, const Variable& variable);
std::pair<std::string, Variable> decodeVariable(std::string_view payload);

// labels: every value-label set.
std::string encodeLabels(const LabelSets& labels);
LabelSets decodeLabels(std::string_view payload);

// details: what the dictionary holds beyond its variables' JSON forms, in the form of
// DictionaryDetails.h; the decode sets them on a dictionary whose variables are all there.
std::string encodeDetails(const TableDictionary& dictionary);
void decodeDetails(std::string_view payload, TableDictionary& dictionary);

// about: the file's label, its data set's name and the encoding it declares.
std::string encodeAbout(const std::string& fileLabel, const std::string& tableName,
                        const std::string& fileEncoding);
// The label, the data-set name and the declared encoding. The encoding is a name shown and
// matched, never used to decode: anything but a short name of printable ASCII is refused.
std::tuple<std::string, std::string, std::string> decodeAbout(std::string_view payload);

// longestTexts, recordEnds, cellCheckpoints: u64 numbers. encodeNumbers is a view of them.
std::string_view encodeNumbers(std::span<const std::uint64_t> numbers);
void appendDecodedNumbers(std::string_view payload, std::vector<std::uint64_t>& numbers);

// progress: a fraction, which the decode clamps to 0..1 (nullopt for one that is no number).
std::string encodeProgress(double fraction);
std::optional<double> decodeProgress(std::string_view payload);

// failure: the error as raised in the helper; namesFile is told by orvo::fileNamedBy.
std::string encodeFailure(const std::exception& error);
HelperFailure decodeFailure(std::string_view payload);

// done: the rows and the bytes that were no text in the file's encoding.
struct Done {
    std::uint64_t rowCount = 0;
    std::uint64_t replacedBytes = 0;
};
std::string encodeDone(Done done);
Done decodeDone(std::string_view payload);

} // namespace reportMessages

} // namespace lumetra
