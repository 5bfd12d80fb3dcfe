/*
 * Turns what the parser learns into frames that gather in one buffer and go to the descriptor
 * together. Every report method ends in frame(), which writes the buffer out once it holds 64 KiB;
 * firstRows() and progress() also write it out at once. The other methods may leave their frames
 * waiting, so the caller must call flush() after the last of them, done() and failure() included.
 */
#include "helper/ReportWriter.h"

#include "LumetraCore/helper/Frames.h"
#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/helper/ReportMessages.h"
#include "LumetraCore/model/DictionaryDetails.h"
#include "OrvoKit/FileHandle.h"

#include <algorithm>

namespace lumetra::helper {

using namespace helperProtocol;
using namespace reportMessages;

void ReportWriter::frame(Frame type, std::string_view payload) {
    frames::append(pending, static_cast<char>(type), payload);
    if (pending.size() >= 65536) {
        flush();
    }
}

void ReportWriter::dictionary(const TableDictionary& dictionary) {
    frame(Frame::variableCount, encodeCount(dictionary.variables.size()));
    // The sets run parallel to the variables: sets[i] belongs to variables[i], so it needs at
    // least as many entries.
    for (std::size_t i = 0; i < dictionary.variables.size(); ++i) {
        frame(Frame::variable, encodeVariable(dictionary.sets[i], dictionary.variables[i]));
    }
    frame(Frame::labels, encodeLabels(dictionary.labels));
    details(dictionary);
    if (!dictionary.fileLabel.empty() || !dictionary.tableName.empty() ||
        !dictionary.fileEncoding.empty()) {
        frame(Frame::about,
              encodeAbout(dictionary.fileLabel, dictionary.tableName, dictionary.fileEncoding));
    }
    longestTexts(dictionary);
}

// The variables and the about frame are not sent again here.
void ReportWriter::restOfDictionary(const TableDictionary& dictionary, bool labelsChanged) {
    if (labelsChanged) {
        frame(Frame::labels, encodeLabels(dictionary.labels));
    }
    details(dictionary);
    longestTexts(dictionary);
}

void ReportWriter::details(const TableDictionary& dictionary) {
    if (!hasDictionaryDetails(dictionary)) {
        return;
    }
    std::string payload = encodeDetails(dictionary);
    // A file without late additions encodes to the same bytes after its rows as before them, and
    // the second frame is then left out.
    if (payload != detailsSent) {
        frame(Frame::details, payload);
        detailsSent = std::move(payload);
    }
}

void ReportWriter::longestTexts(const TableDictionary& dictionary) {
    // Each list goes out only when it has one number for every variable, since the numbers are
    // matched to variables by position alone.
    if (dictionary.longestTexts.size() == dictionary.variables.size() &&
        !dictionary.variables.empty()) {
        frame(Frame::longestTexts, encodeNumbers(dictionary.longestTexts));
    }
    if (dictionary.wholeNumberBits.size() == dictionary.variables.size() &&
        !dictionary.variables.empty()) {
        frame(Frame::wholeNumbers, encodeNumbers(dictionary.wholeNumberBits));
    }
}

void ReportWriter::numbersInBatches(Frame type, std::span<const std::uint64_t> numbers) {
    // 8,192 numbers a frame at most.
    constexpr std::size_t batch = 8192;
    // 20,000 numbers go as frames of 8,192, 8,192 and 3,616; an empty span sends no frame.
    for (std::size_t first = 0; first < numbers.size(); first += batch) {
        frame(type, encodeNumbers(numbers.subspan(first, std::min(batch, numbers.size() - first))));
    }
}

void ReportWriter::recordEnds(std::span<const std::uint64_t> ends) {
    numbersInBatches(Frame::recordEnds, ends);
}

void ReportWriter::cellCheckpoints(std::span<const std::uint64_t> offsets) {
    numbersInBatches(Frame::cellCheckpoints, offsets);
}

void ReportWriter::chosenRows(std::span<const std::uint64_t> fileRows, std::uint64_t fileRowCount) {
    numbersInBatches(Frame::chosenRows, fileRows);
    // Sent even when no row was chosen, so the file's row count still arrives.
    frame(Frame::fileRows, reportMessages::encodeCount(fileRowCount));
}

void ReportWriter::firstRows(const TableDictionary& dictionary,
                             std::span<const std::uint64_t> offsets) {
    this->dictionary(dictionary);
    // The offsets hold one entry more than there are rows, so they must not be empty: for three
    // rows, four offsets give three ends and a count of 3.
    recordEnds(offsets.subspan(1));
    frame(Frame::firstRows, encodeCount(offsets.size() - 1));
    flush();
}

void ReportWriter::progress(double fraction) {
    frame(Frame::progress, encodeProgress(fraction));
    flush(); // progress is what keeps the application's watchdog quiet
}

void ReportWriter::failure(const std::exception& error) {
    frame(Frame::failure, encodeFailure(error));
}

void ReportWriter::done(std::uint64_t rowCount, std::uint64_t replacedBytes) {
    frame(Frame::done, encodeDone({rowCount, replacedBytes}));
}

bool ReportWriter::flush() {
    int error = orvo::writeAllTo(descriptor, std::as_bytes(std::span(pending)));
    // Cleared even after a failed write, so those frames are not tried again.
    pending.clear();
    return error == 0;
}

} // namespace lumetra::helper
