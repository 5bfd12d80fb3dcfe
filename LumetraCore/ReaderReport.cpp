/*
 * Carries a file's dictionary, row offsets, progress and outcome between two processes as
 * length-prefixed frames. ReportWriter collects frames in a buffer and sends them when it grows
 * large or on flush(). ReportReader takes bytes in pieces of whatever size, cuts out complete
 * frames and gathers them in one ReaderReport. A 'D' or 'F' frame ends the report.
 */
#include "LumetraCore/ReaderReport.h"

#include "LumetraCore/CellJson.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <cmath>
#include <cstring>

namespace lumetra {

namespace {

// No honest report comes near this; it bounds what a hostile one can make us allocate at once.
constexpr std::size_t maxPayload = 256u << 20;
constexpr std::size_t headerSize = 5;

template <typename T> void appendLittleEndian(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T)); // x86-64 and arm64 are little-endian, as is the format
    out.append(bytes, sizeof(T));
}

// Does not check the length, so callers must first make sure that sizeof(T) bytes are there. The
// copy also allows for fields at unaligned addresses.
template <typename T> T readLittleEndian(std::string_view bytes) {
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

} // namespace

void ReaderFailure::raise() const {
    if (isSystemError) {
        // The number crosses the pipe without its category, so it is read here as a generic errno
        // value.
        throw orvo::SystemError::withSentence(std::error_code(errorNumber, std::generic_category()), sentence);
    }
    throw orvo::OrvoError(sentence);
}

// A frame takes five bytes more than its payload: a progress frame is 1 + 4 + 8 = 13 bytes. Small
// frames wait in the buffer until it reaches 64 KiB.
void ReportWriter::frame(char type, std::string_view payload) {
    pending += type;
    appendLittleEndian(pending, static_cast<std::uint32_t>(payload.size()));
    pending.append(payload);
    if (pending.size() >= 65536) {
        flush();
    }
}

void ReportWriter::variable(const std::string& set, const Variable& variable) {
    std::string payload;
    // The name's length goes first so that the reader can tell where the name stops and the JSON
    // starts.
    appendLittleEndian(payload, static_cast<std::uint32_t>(set.size()));
    payload += set;
    appendVariableJson(payload, variable);
    frame('V', payload);
}

void ReportWriter::labels(const LabelSets& labels) {
    frame('L', labelSetsJson(labels));
}

void ReportWriter::recordEnds(std::span<const std::uint64_t> ends) {
    constexpr std::size_t batch = 8192;
    for (std::size_t first = 0; first < ends.size(); first += batch) {
        // The last batch may be short: 20000 ends go out as 8192, 8192 and 3616. No ends, no
        // frame.
        std::size_t count = std::min(batch, ends.size() - first);
        frame('O', std::string_view(reinterpret_cast<const char*>(ends.data() + first), count * 8));
    }
}

void ReportWriter::progress(double fraction) {
    std::string payload;
    appendLittleEndian(payload, fraction);
    frame('P', payload);
    flush(); // progress is what keeps the application's watchdog quiet
}

// Only queues the frame, as done() does, so flush() must follow for the application to see it.
void ReportWriter::failure(const std::exception& error) {
    std::string payload;
    const auto* systemError = dynamic_cast<const std::system_error*>(&error);
    // A single byte is appended even for '\0', which keeps the error number at offset 1 and the
    // sentence at offset 5.
    payload += systemError ? '\1' : '\0';
    appendLittleEndian(payload, static_cast<std::int32_t>(systemError ? systemError->code().value() : 0));
    payload += error.what();
    frame('F', payload);
}

void ReportWriter::done(std::uint64_t rowCount) {
    std::string payload;
    appendLittleEndian(payload, rowCount);
    frame('D', payload);
}

bool ReportWriter::flush() {
    int error = orvo::writeAllTo(descriptor, std::as_bytes(std::span(pending)));
    // Cleared even when the write failed, so a later flush does not send the same bytes again.
    pending.clear();
    return error == 0;
}

void ReportReader::feed(std::string_view bytes) {
    partial.append(bytes);
    std::size_t at = 0;
    // Handles as many whole frames as have arrived. With 20 bytes that begin with a 13-byte
    // progress frame, that frame is handled and 7 bytes wait for the next call.
    while (partial.size() - at >= headerSize) {
        const char type = partial[at];
        const auto length = readLittleEndian<std::uint32_t>(std::string_view(partial).substr(at + 1));
        // Checked as soon as the header is in, before waiting for the payload; otherwise a false
        // length could make partial grow towards 4 GiB.
        if (length > maxPayload) {
            throw ReportError();
        }
        // Written as a subtraction from what is held, which cannot wrap because the loop condition
        // guarantees a full header.
        if (partial.size() - at - headerSize < length) {
            break;
        }
        handleFrame(type, std::string_view(partial).substr(at + headerSize, length));
        at += headerSize + length;
    }
    // Erased once, after the loop, since the payload views point into partial and one erase moves
    // the remaining bytes only once.
    partial.erase(0, at);
}

// Checks only that no frame was cut short. A report may still lack both a row count and a failure,
// so the caller has to look at those. The report is moved out, so call this once.
ReaderReport ReportReader::finish() {
    if (!partial.empty()) {
        throw ReportError();
    }
    return std::move(report);
}

void ReportReader::handleFrame(char type, std::string_view payload) {
    // Nothing may follow the end of a report.
    if (report.rowCount || report.failure) {
        throw ReportError();
    }
    try {
        switch (type) {
        case 'V': {
            if (payload.size() < 4) {
                throw ReportError();
            }
            auto setLength = readLittleEndian<std::uint32_t>(payload);
            // Subtracting the four length bytes first avoids the overflow that adding them to a
            // huge setLength could cause.
            if (payload.size() - 4 < setLength) {
                throw ReportError();
            }
            report.sets.emplace_back(payload.substr(4, setLength));
            report.variables.push_back(decodeVariableJson(payload.substr(4 + setLength)));
            return;
        }
        case 'L':
            // Replaces the whole map, so a second 'L' frame would win over the first, whereas 'V'
            // and 'O' frames add to what is there.
            report.labels = decodeLabelSetsJson(payload);
            return;
        case 'O':
            if (payload.size() % 8 != 0) {
                throw ReportError();
            }
            for (std::size_t i = 0; i < payload.size(); i += 8) {
                report.recordEnds.push_back(readLittleEndian<std::uint64_t>(payload.substr(i)));
            }
            return;
        case 'P': {
            if (payload.size() != 8) {
                throw ReportError();
            }
            double fraction = readLittleEndian<double>(payload);
            // NaN has to be dropped here because clamp would let it through; finite values outside
            // the range are pulled to 0 or 1.
            if (onProgress && std::isfinite(fraction)) {
                onProgress(std::clamp(fraction, 0.0, 1.0));
            }
            return;
        }
        case 'F':
            if (payload.size() < 5) {
                throw ReportError();
            }
            report.failure = ReaderFailure{payload[0] == '\1', readLittleEndian<std::int32_t>(payload.substr(1)),
                                           std::string(payload.substr(5))};
            return;
        case 'D':
            if (payload.size() != 8) {
                throw ReportError();
            }
            report.rowCount = readLittleEndian<std::uint64_t>(payload);
            return;
        default: throw ReportError();
        }
    } catch (const ReportError&) {
        // Rethrown as it is, so that the next handler only turns other errors, such as the JSON
        // decoders' own, into ReportError.
        throw;
    } catch (const std::exception&) {
        throw ReportError(); // a payload our decoders refuse
    }
}

} // namespace lumetra
