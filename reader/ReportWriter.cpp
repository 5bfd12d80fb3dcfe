/*
 * Turns the results of parsing into typed frames for the report descriptor. Each method builds a
 * payload and passes it to frame(), which queues it in `pending`; flush() writes the queue out.
 * Frames leave in the order of the calls, and done() and failure() only queue theirs, so the
 * caller must flush at the end.
 */
#include "reader/ReportWriter.h"

#include "LumetraCore/helper/Frames.h"
#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/model/CellJson.h"
#include "OrvoKit/FileHandle.h"

#include <algorithm>
#include <system_error>

namespace lumetra::reader {

using namespace readerProtocol;

// The threshold keeps the queue below 64 KiB between calls, whatever the size of the report.
void ReportWriter::frame(char type, std::string_view payload) {
    frames::append(pending, type, payload);
    if (pending.size() >= 65536) {
        flush();
    }
}

void ReportWriter::dictionary(const TableDictionary& dictionary) {
    std::string count;
    appendLittleEndian(count, static_cast<std::uint64_t>(dictionary.variables.size()));
    frame(static_cast<char>(Frame::variableCount), count);
    for (std::size_t i = 0; i < dictionary.variables.size(); ++i) {
        // `sets` runs parallel to `variables` and needs an entry for each one.
        const std::string& set = dictionary.sets[i];
        std::string payload;
        // The set's name needs its length in front because the JSON follows with no separator:
        // "sex" gives 3 in four bytes, the three letters, then the JSON.
        appendLittleEndian(payload, static_cast<std::uint32_t>(set.size()));
        payload += set;
        appendVariableJson(payload, dictionary.variables[i], InfiniteBounds::asText);
        frame(static_cast<char>(Frame::variable), payload);
    }
    frame(static_cast<char>(Frame::labels), labelSetsJson(dictionary.labels));
    if (!dictionary.fileLabel.empty() || !dictionary.tableName.empty()) {
        std::string payload;
        // Only the label carries a length; the table name runs to the payload's end.
        appendLittleEndian(payload, static_cast<std::uint32_t>(dictionary.fileLabel.size()));
        payload += dictionary.fileLabel;
        payload += dictionary.tableName;
        frame(static_cast<char>(Frame::about), payload);
    }
    longestTexts(dictionary);
}

// Follows firstRows(), which has already sent the variables; the labels go again only if they
// changed since.
void ReportWriter::restOfDictionary(const TableDictionary& dictionary, bool labelsChanged) {
    if (labelsChanged) {
        frame(static_cast<char>(Frame::labels), labelSetsJson(dictionary.labels));
    }
    longestTexts(dictionary);
}

void ReportWriter::longestTexts(const TableDictionary& dictionary) {
    // Sent only when there is one number for each variable, since the payload carries no count or
    // index.
    if (dictionary.longestTexts.size() == dictionary.variables.size() &&
        !dictionary.variables.empty()) {
        frame(static_cast<char>(Frame::longestTexts),
              std::string_view(reinterpret_cast<const char*>(dictionary.longestTexts.data()),
                               dictionary.longestTexts.size() * 8));
    }
}

namespace {

// Numbers in frames of 8,192 at most.
template <typename Send> void inBatches(std::span<const std::uint64_t> numbers, Send&& send) {
    // 8,192 numbers of 8 bytes make 65,536, so a full batch also reaches the threshold in frame()
    // and is written at once. 20,000 numbers go as 8,192, 8,192 and 3,616; an empty span sends no
    // frame.
    constexpr std::size_t batch = 8192;
    for (std::size_t first = 0; first < numbers.size(); first += batch) {
        const std::size_t count = std::min(batch, numbers.size() - first);
        send(std::string_view(reinterpret_cast<const char*>(numbers.data() + first), count * 8));
    }
}

} // namespace

void ReportWriter::recordEnds(std::span<const std::uint64_t> ends) {
    inBatches(ends, [this](std::string_view payload) {
        frame(static_cast<char>(Frame::recordEnds), payload);
    });
}

void ReportWriter::cellCheckpoints(std::span<const std::uint64_t> offsets) {
    inBatches(offsets, [this](std::string_view payload) {
        frame(static_cast<char>(Frame::cellCheckpoints), payload);
    });
}

// `offsets` has one entry more than there are rows and must not be empty. Offsets 0, 40 and 95
// send the ends 40 and 95, then a count of 2. The count comes after what it covers, and the flush
// sends it all without waiting for the queue to fill.
void ReportWriter::firstRows(const TableDictionary& dictionary,
                             std::span<const std::uint64_t> offsets) {
    this->dictionary(dictionary);
    recordEnds(offsets.subspan(1));
    std::string count;
    appendLittleEndian(count, static_cast<std::uint64_t>(offsets.size() - 1));
    frame(static_cast<char>(Frame::firstRows), count);
    flush();
}

void ReportWriter::progress(double fraction) {
    std::string payload;
    appendLittleEndian(payload, fraction);
    frame(static_cast<char>(Frame::progress), payload);
    flush(); // progress is what keeps the application's watchdog quiet
}

void ReportWriter::failure(const std::exception& error) {
    std::string payload;
    const auto* systemError = dynamic_cast<const std::system_error*>(&error);
    // A system error gives 1 and its code, any other failure 0 and a code of 0; the message fills
    // the rest. A full disk on Linux gives 1, then 28 in four bytes, then the text.
    payload += systemError ? '\1' : '\0';
    appendLittleEndian(payload,
                       static_cast<std::int32_t>(systemError ? systemError->code().value() : 0));
    payload += error.what();
    frame(static_cast<char>(Frame::failure), payload);
}

void ReportWriter::done(std::uint64_t rowCount, std::uint64_t replacedBytes) {
    std::string payload;
    appendLittleEndian(payload, rowCount);
    appendLittleEndian(payload, replacedBytes);
    frame(static_cast<char>(Frame::done), payload);
}

bool ReportWriter::flush() {
    int error = orvo::writeAllTo(descriptor, std::as_bytes(std::span(pending)));
    // Cleared whether or not the write succeeded, so no frame is sent twice.
    pending.clear();
    return error == 0;
}

} // namespace lumetra::reader
