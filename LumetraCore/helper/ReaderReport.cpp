#include "LumetraCore/helper/ReaderReport.h"

#include "LumetraCore/helper/HelperProtocol.h"
#include "LumetraCore/model/CellJson.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumetra {

using namespace readerProtocol;

void ReaderFailure::raise() const {
    if (isSystemError) {
        throw orvo::SystemError::withSentence(std::error_code(errorNumber, std::generic_category()),
                                              sentence);
    }
    throw orvo::OrvoError(sentence);
}

void ReportReader::feed(std::string_view bytes) {
    if (!splitter.feed(
            bytes, [this](char type, std::string_view payload) { handleFrame(type, payload); })) {
        throw ReportError();
    }
}

ReaderReport ReportReader::finish() {
    if (!splitter.atFrameEnd()) {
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
        switch (static_cast<Frame>(type)) {
        case Frame::variableCount: {
            if (payload.size() != 8 || firstRowsTold) {
                throw ReportError();
            }
            // Growing a vector of 100,000 variables a step at a time moved each of them a dozen
            // times into fresh memory. Room is made for at most what Stata allows (120,000);
            // a larger count is not taken at its word, and the vector grows past it as usual.
            constexpr std::uint64_t mostReserved = 1u << 17;
            const auto count = static_cast<std::size_t>(
                std::min(readLittleEndian<std::uint64_t>(payload), mostReserved));
            report.dictionary.variables.reserve(count);
            report.dictionary.sets.reserve(count);
            return;
        }
        case Frame::variable: {
            if (payload.size() < 4 || firstRowsTold) {
                throw ReportError();
            }
            auto setLength = readLittleEndian<std::uint32_t>(payload);
            if (payload.size() - 4 < setLength) {
                throw ReportError();
            }
            report.dictionary.sets.emplace_back(payload.substr(4, setLength));
            report.dictionary.variables.push_back(
                decodeVariableJson(payload.substr(4 + setLength)));
            return;
        }
        case Frame::labels:
            report.dictionary.labels = decodeLabelSetsJson(payload);
            return;
        case Frame::about: {
            if (payload.size() < 4) {
                throw ReportError();
            }
            const auto labelLength = readLittleEndian<std::uint32_t>(payload);
            if (payload.size() - 4 < labelLength) {
                throw ReportError();
            }
            report.dictionary.fileLabel = payload.substr(4, labelLength);
            report.dictionary.tableName = payload.substr(4 + labelLength);
            return;
        }
        case Frame::longestTexts:
            if (payload.size() != 8 * report.dictionary.variables.size()) {
                throw ReportError();
            }
            report.dictionary.longestTexts.clear();
            for (std::size_t i = 0; i < payload.size(); i += 8) {
                report.dictionary.longestTexts.push_back(
                    readLittleEndian<std::uint64_t>(payload.substr(i)));
            }
            return;
        case Frame::recordEnds:
            if (payload.size() % 8 != 0) {
                throw ReportError();
            }
            for (std::size_t i = 0; i < payload.size(); i += 8) {
                report.recordEnds.push_back(readLittleEndian<std::uint64_t>(payload.substr(i)));
            }
            return;
        case Frame::cellCheckpoints:
            if (payload.size() % 8 != 0) {
                throw ReportError();
            }
            for (std::size_t i = 0; i < payload.size(); i += 8) {
                report.cellCheckpoints.push_back(
                    readLittleEndian<std::uint64_t>(payload.substr(i)));
            }
            return;
        case Frame::progress: {
            if (payload.size() != 8) {
                throw ReportError();
            }
            double fraction = readLittleEndian<double>(payload);
            if (onProgress && std::isfinite(fraction)) {
                onProgress(std::clamp(fraction, 0.0, 1.0));
            }
            return;
        }
        case Frame::firstRows: {
            if (payload.size() != 8 || firstRowsTold) {
                throw ReportError();
            }
            firstRowsTold = true;
            const auto count = readLittleEndian<std::uint64_t>(payload);
            if (count != report.recordEnds.size() ||
                report.dictionary.variables.size() != report.dictionary.sets.size()) {
                throw ReportError();
            }
            ReaderReport first;
            first.dictionary = report.dictionary;
            first.recordEnds = std::exchange(report.recordEnds, {});
            first.rowCount = count;
            if (onFirstRows) {
                onFirstRows(std::move(first));
            }
            return;
        }
        case Frame::failure:
            if (payload.size() < 5) {
                throw ReportError();
            }
            report.failure =
                ReaderFailure{payload[0] == '\1', readLittleEndian<std::int32_t>(payload.substr(1)),
                              std::string(payload.substr(5))};
            return;
        case Frame::done:
            if (payload.size() != 16) {
                throw ReportError();
            }
            report.rowCount = readLittleEndian<std::uint64_t>(payload);
            report.replacedBytes = readLittleEndian<std::uint64_t>(payload.substr(8));
            return;
        default:
            throw ReportError();
        }
    } catch (const ReportError&) {
        throw;
    } catch (const std::exception&) {
        throw ReportError(); // a payload our decoders refuse
    }
}

} // namespace lumetra
