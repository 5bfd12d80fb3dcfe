/*
 * Turns the contents of report messages into payload bytes and back; frame headers play no part
 * here. Numbers go little-endian at fixed sizes, and a text goes behind a u32 length unless it is
 * the last part of its payload, which runs to the end. The decoders check sizes with require
 * before they read, so a short payload ends in ReportError. The ones built on JSON leave the
 * checking to the model's functions, and ReportReader::handleFrame turns other standard exceptions
 * from them into ReportError. Nothing is remembered between calls; what spans several frames
 * gathers in the dictionary or vector the caller passes in.
 */
#include "LumetraCore/helper/ReportMessages.h"

#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/model/CellJson.h"
#include "LumetraCore/model/DamagedFileError.h"
#include "LumetraCore/model/DictionaryDetails.h"
#include "OrvoKit/OrvoError.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace lumetra::reportMessages {

using helperProtocol::appendLittleEndian;
using helperProtocol::readLittleEndian;

namespace {

void require(bool shapely) {
    if (!shapely) {
        throw ReportError();
    }
}

// A text of u32 length and its bytes at the start of payload, and the rest after it.
std::pair<std::string_view, std::string_view> lengthPrefixed(std::string_view payload) {
    // Must come before the subtraction below, which is unsigned: with 3 bytes, size() - 4 would
    // wrap to a huge number and let any length through.
    require(payload.size() >= 4);
    const auto length = readLittleEndian<std::uint32_t>(payload);
    require(payload.size() - 4 >= length);
    // Both are views into payload, so a caller that keeps one past the payload has to copy it, as
    // the decoders do.
    return {payload.substr(4, length), payload.substr(4 + length)};
}

void appendLengthPrefixed(std::string& out, std::string_view text) {
    appendLittleEndian(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

} // namespace

std::string encodeCount(std::uint64_t count) {
    std::string payload;
    appendLittleEndian(payload, count);
    return payload;
}

std::uint64_t decodeCount(std::string_view payload) {
    require(payload.size() == 8);
    return readLittleEndian<std::uint64_t>(payload);
}

std::string encodeVariable(const std::string& set, const Variable& variable) {
    std::string payload;
    appendLengthPrefixed(payload, set);
    // The JSON runs to the end of the payload, so it needs no length of its own.
    appendVariableJson(payload, variable, InfiniteBounds::asText);
    return payload;
}

std::pair<std::string, Variable> decodeVariable(std::string_view payload) {
    const auto [set, json] = lengthPrefixed(payload);
    return {std::string(set), decodeVariableJson(json)};
}

std::string encodeLabels(const LabelSets& labels) {
    return labelSetsJson(labels);
}

LabelSets decodeLabels(std::string_view payload) {
    return decodeLabelSetsJson(payload);
}

std::string encodeDetails(const TableDictionary& dictionary) {
    return dictionaryDetailsJson(dictionary);
}

void decodeDetails(std::string_view payload, TableDictionary& dictionary) {
    applyDictionaryDetailsJson(payload, dictionary);
}

std::string encodeAbout(const std::string& fileLabel, const std::string& tableName,
                        const std::string& fileEncoding) {
    std::string payload;
    appendLengthPrefixed(payload, fileLabel);
    appendLengthPrefixed(payload, tableName);
    payload += fileEncoding;
    return payload;
}

std::tuple<std::string, std::string, std::string> decodeAbout(std::string_view payload) {
    const auto [label, rest] = lengthPrefixed(payload);
    const auto [name, encoding] = lengthPrefixed(rest);
    // An empty name passes, since a file need not declare an encoding. Bytes from 0x80 up fail
    // either way: as a signed char they are negative, as an unsigned one they are above 0x7F.
    require(encoding.size() <= 64 && std::all_of(encoding.begin(), encoding.end(),
                                                 [](char c) { return c > 0x20 && c < 0x7F; }));
    return {std::string(label), std::string(name), std::string(encoding)};
}

std::string_view encodeNumbers(std::span<const std::uint64_t> numbers) {
    // Valid only while the numbers stay where they are. They go out in the machine's own byte
    // order, which matches the decode on a little-endian machine.
    return {reinterpret_cast<const char*>(numbers.data()), numbers.size() * 8};
}

void appendDecodedNumbers(std::string_view payload, std::vector<std::uint64_t>& numbers) {
    // Checked for the whole payload first, so that 20 bytes add nothing, while 24 add three
    // numbers. Earlier numbers stay, which lets record ends arrive over several frames.
    require(payload.size() % 8 == 0);
    for (std::size_t i = 0; i < payload.size(); i += 8) {
        numbers.push_back(readLittleEndian<std::uint64_t>(payload.substr(i)));
    }
}

std::string encodeProgress(double fraction) {
    std::string payload;
    appendLittleEndian(payload, fraction);
    return payload;
}

std::optional<double> decodeProgress(std::string_view payload) {
    require(payload.size() == 8);
    const auto fraction = readLittleEndian<double>(payload);
    // Comes before the clamp, which would pass a NaN through. An infinite value is dropped too,
    // not turned into 0 or 1; handleFrame then skips the call to onProgress.
    if (!std::isfinite(fraction)) {
        return std::nullopt;
    }
    return std::clamp(fraction, 0.0, 1.0);
}

// 1 byte of flags (1: a system error, 2: the sentence names the file, 4: a damaged file, 8: another
// encoding reads it), the i32 error number, for a damaged file what opening it shows (u32 length,
// bytes), then the sentence.
std::string encodeFailure(const std::exception& error) {
    const orvo::Failure failure = orvo::failureOf(error);
    const auto* damaged = dynamic_cast<const DamagedFileError*>(&error);
    const bool encoding = dynamic_cast<const EncodingError*>(&error) != nullptr;
    const bool systemError = static_cast<bool>(failure.code);
    // A system error whose sentence names the file gives 1 | 2 = 3.
    const char flags = static_cast<char>((systemError ? 1 : 0) | (failure.file.empty() ? 0 : 2) |
                                         (damaged != nullptr ? 4 : 0) | (encoding ? 8 : 0));
    std::string payload(1, flags);
    // Written without a system error too, so that what follows starts at byte 5 in every case.
    appendLittleEndian(payload, static_cast<std::int32_t>(failure.code.value()));
    if (damaged != nullptr) {
        appendLittleEndian(payload, static_cast<std::uint32_t>(damaged->whatOpens.size()));
        payload += damaged->whatOpens;
    }
    payload += error.what();
    return payload;
}

HelperFailure decodeFailure(std::string_view payload) {
    // Five bytes are the flags and the error number. Flags of 16 or more are refused, as only the
    // lower four bits have a meaning.
    require(payload.size() >= 5 && (static_cast<unsigned char>(payload[0]) & ~15u) == 0);
    HelperFailure failure{(payload[0] & 1) != 0,
                          readLittleEndian<std::int32_t>(payload.substr(1)),
                          (payload[0] & 2) != 0,
                          {}};
    failure.anotherEncodingReads = (payload[0] & 8) != 0;
    std::string_view rest = payload.substr(5);
    if ((payload[0] & 4) != 0) {
        require(rest.size() >= 4);
        const auto length = readLittleEndian<std::uint32_t>(rest);
        // A length of 0 is refused because an empty whatOpensDamaged means that the file is not a
        // damaged one.
        require(length > 0 && length <= rest.size() - 4);
        failure.whatOpensDamaged = std::string(rest.substr(4, length));
        rest = rest.substr(4 + length);
    }
    failure.sentence = std::string(rest);
    return failure;
}

std::string encodeDone(Done done) {
    std::string payload;
    appendLittleEndian(payload, done.rowCount);
    appendLittleEndian(payload, done.replacedBytes);
    return payload;
}

Done decodeDone(std::string_view payload) {
    require(payload.size() == 16);
    return {readLittleEndian<std::uint64_t>(payload),
            readLittleEndian<std::uint64_t>(payload.substr(8))};
}

} // namespace lumetra::reportMessages
