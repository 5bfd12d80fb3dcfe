#include "LumetraCore/helper/ReaderReport.h"

#include "LumetraCore/helper/HelperProtocol.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace lumetra {

using namespace helperProtocol;

void ReportReader::feed(std::string_view bytes) {
    if (!splitter.feed(
            bytes, [this](char type, std::string_view payload) { handleFrame(type, payload); })) {
        throw ReportError();
    }
}

ReaderReport ReportReader::finish() {
    // Only the frame boundary is checked here: a report that ended between frames without a
    // failure or done frame is returned with both fields empty, for the caller to judge.
    if (!splitter.atFrameEnd()) {
        throw ReportError();
    }
    // The member is moved from, so finish is good for one call.
    return std::move(report);
}

void ReportReader::handleFrame(char type, std::string_view payload) {
    using namespace reportMessages;
    // Nothing may follow the end of a report.
    if (report.rowCount || report.failure) {
        throw ReportError();
    }
    TableDictionary& dictionary = report.dictionary;
    try {
        switch (static_cast<Frame>(type)) {
        case Frame::variableCount: {
            require(!firstRowsTold);
            // Growing a vector of 100,000 variables a step at a time moved each of them a dozen
            // times into fresh memory. Room is made for at most what Stata allows (120,000);
            // a larger count is not taken at its word, and the vector grows past it as usual.
            constexpr std::uint64_t mostReserved = 1u << 17;
            const auto count =
                static_cast<std::size_t>(std::min(decodeCount(payload), mostReserved));
            dictionary.variables.reserve(count);
            dictionary.sets.reserve(count);
            return;
        }
        case Frame::variable: {
            require(!firstRowsTold);
            auto [set, variable] = decodeVariable(payload);
            dictionary.sets.push_back(std::move(set));
            dictionary.variables.push_back(std::move(variable));
            return;
        }
        case Frame::labels:
            dictionary.labels = decodeLabels(payload);
            return;
        case Frame::details:
            decodeDetails(payload, dictionary);
            return;
        case Frame::about:
            std::tie(dictionary.fileLabel, dictionary.tableName, dictionary.fileEncoding) =
                decodeAbout(payload);
            return;
        case Frame::longestTexts:
            require(payload.size() == 8 * dictionary.variables.size());
            dictionary.longestTexts.clear();
            appendDecodedNumbers(payload, dictionary.longestTexts);
            return;
        case Frame::wholeNumbers:
            require(payload.size() == 8 * dictionary.variables.size());
            dictionary.wholeNumberBits.clear();
            appendDecodedNumbers(payload, dictionary.wholeNumberBits);
            return;
        case Frame::recordEnds:
            appendDecodedNumbers(payload, report.recordEnds);
            return;
        case Frame::cellCheckpoints:
            appendDecodedNumbers(payload, report.cellCheckpoints);
            return;
        case Frame::progress:
            if (const std::optional<double> fraction = decodeProgress(payload);
                fraction && onProgress) {
                onProgress(*fraction);
            }
            return;
        case Frame::firstRows: {
            require(!firstRowsTold);
            firstRowsTold = true;
            const std::uint64_t count = decodeCount(payload);
            require(count == report.recordEnds.size() &&
                    dictionary.variables.size() == dictionary.sets.size());
            // Their table needs a dictionary of its own (the rest of the report still changes
            // this one); nobody looking, no copy.
            std::vector<std::uint64_t> firstEnds = std::exchange(report.recordEnds, {});
            if (onFirstRows) {
                ReaderReport first;
                first.dictionary = dictionary;
                first.recordEnds = std::move(firstEnds);
                first.rowCount = count;
                onFirstRows(std::move(first));
            }
            return;
        }
        case Frame::chosenRows:
            // Whether they are rows of the table is the table's to check (DataTable).
            appendDecodedNumbers(payload, report.chosenRows);
            return;
        case Frame::fileRows:
            require(!report.fileRowCount);
            report.fileRowCount = decodeCount(payload);
            return;
        case Frame::failure:
            report.failure = decodeFailure(payload);
            return;
        case Frame::done: {
            const Done done = decodeDone(payload);
            report.rowCount = done.rowCount;
            report.replacedBytes = done.replacedBytes;
            return;
        }
        default:
            throw ReportError();
        }
    } catch (const ReportError&) {
        throw;
    } catch (const std::exception&) {
        throw ReportError(); // a payload our decoders refuse
    }
}

void ReportReader::require(bool shapely) {
    if (!shapely) {
        throw ReportError();
    }
}

} // namespace lumetra
