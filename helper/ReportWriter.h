#pragma once

#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/model/TableDictionary.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace lumetra::helper {

// Writes the helper's report to the application, in the frames of HelperProtocol.h, each
// payload encoded by ReportMessages.h.
class ReportWriter {
public:
    explicit ReportWriter(int descriptor) : descriptor(descriptor) {}

    // Every variable, then the value-label sets. The parser leaves each variable's own labels
    // empty: they travel once, in their set, and the application attaches them.
    void dictionary(const TableDictionary& dictionary);
    void recordEnds(std::span<const std::uint64_t> ends);
    void cellCheckpoints(std::span<const std::uint64_t> offsets);
    // With a condition: the number in the file of each row spooled, and the rows of the file.
    void chosenRows(std::span<const std::uint64_t> fileRows, std::uint64_t fileRowCount);
    // After firstRows, what the dictionary can have gained since: the value-label sets when
    // labels came after the rows, and the longest texts.
    void restOfDictionary(const TableDictionary& dictionary, bool labelsChanged);
    // The dictionary so far and the first rows (offsets as RowSpool::offsets gives them), sent
    // at once so the application can show them while the rest is read.
    void firstRows(const TableDictionary& dictionary, std::span<const std::uint64_t> offsets);
    void progress(double fraction);
    void failure(const std::exception& error);
    // The rows, and the bytes that were no text in the file's encoding (each became U+FFFD).
    void done(std::uint64_t rowCount, std::uint64_t replacedBytes);
    // Returns false when the application is gone.
    bool flush();

private:
    void frame(helperProtocol::Frame type, std::string_view payload);
    void numbersInBatches(helperProtocol::Frame type, std::span<const std::uint64_t> numbers);
    void longestTexts(const TableDictionary& dictionary);
    // The details frame, when there are details and they differ from those sent before.
    void details(const TableDictionary& dictionary);

    int descriptor;
    std::string pending;
    std::string detailsSent;
};

} // namespace lumetra::helper
