/*
 * Packs a row condition, with the variables it names, into one string of frames and rebuilds it
 * from those bytes. The encoder writes one fixed order, and the decoder accepts that order alone:
 * the splitter calls it back frame by frame, and three flags say which frame may come next. A
 * frame out of turn throws ReportError.
 */
#include "LumetraCore/helper/ConditionRequest.h"

#include "LumetraCore/helper/Frames.h"
#include "LumetraCore/helper/ReportMessages.h"

namespace lumetra {

namespace {

// The request's frames: the text, the column count, then each variable (its place, then its
// JSON form) followed by its value labels.
constexpr char textFrame = 'W';
constexpr char countFrame = 'N';
constexpr char variableFrame = 'V';
constexpr char labelsFrame = 'L';

} // namespace

std::string encodeConditionRequest(const ConditionRequest& request) {
    using namespace reportMessages;
    std::string out;
    frames::append(out, textFrame, request.text);
    frames::append(out, countFrame, encodeCount(request.columnCount));
    for (const auto& [place, variable] : request.variables) {
        // The place comes first at a fixed eight bytes, so the decoder can cut it off and hand the
        // rest to decodeVariable.
        std::string payload = encodeCount(place);
        payload += encodeVariable({}, variable);
        frames::append(out, variableFrame, payload);
        // Labels travel as a single set under an empty name; the decoder insists on exactly one
        // set and ignores its name.
        frames::append(out, labelsFrame, encodeLabels({{std::string(), variable.labels}}));
    }
    return out;
}

ConditionRequest decodeConditionRequest(std::string_view bytes) {
    using namespace reportMessages;
    ConditionRequest request;
    bool sawText = false;
    bool sawCount = false;
    bool labelsDue = false;
    frames::Splitter splitter;
    const bool shapely = splitter.feed(bytes, [&](char type, std::string_view payload) {
        constexpr std::size_t placeSize = sizeof(std::uint64_t);
        switch (type) {
        case textFrame:
            if (sawText) {
                throw ReportError();
            }
            request.text = std::string(payload);
            sawText = true;
            return;
        case countFrame:
            if (sawCount || !sawText) {
                throw ReportError();
            }
            request.columnCount = decodeCount(payload);
            sawCount = true;
            return;
        case variableFrame: {
            if (!sawCount || labelsDue || payload.size() < placeSize) {
                throw ReportError();
            }
            const std::uint64_t place = decodeCount(payload.substr(0, placeSize));
            // Places must rise and stay below the column count: with 5 columns and 2 the last
            // place, 3 and 4 pass while 2 and 5 throw.
            if (place >= request.columnCount ||
                (!request.variables.empty() && place <= request.variables.back().first)) {
                throw ReportError();
            }
            request.variables.emplace_back(place, decodeVariable(payload.substr(placeSize)).second);
            labelsDue = true;
            return;
        }
        case labelsFrame: {
            if (!labelsDue) {
                throw ReportError();
            }
            LabelSets sets = decodeLabels(payload);
            if (sets.size() != 1) {
                throw ReportError();
            }
            request.variables.back().second.labels = std::move(sets.begin()->second);
            labelsDue = false;
            return;
        }
        default:
            throw ReportError();
        }
    });
    // A frame cut short stays in the splitter, so atFrameEnd catches it. The text needs no test
    // here, as sawCount implies it.
    if (!shapely || !splitter.atFrameEnd() || !sawCount || labelsDue) {
        throw ReportError();
    }
    return request;
}

} // namespace lumetra
