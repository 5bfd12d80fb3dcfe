/*
 * Builds and checks the single frame that carries the outcome of a write. One side packs a row
 * count or an error into a frame; the other feeds arriving bytes to a splitter, whose callback
 * fills the report, and asks for the result once the bytes have ended.
 */
#include "LumetraCore/helper/WriterReport.h"

#include "LumetraCore/helper/HelperProtocol.h"

namespace lumetra {

std::string writtenFrame(std::uint64_t rows) {
    std::string payload;
    helperProtocol::appendLittleEndian(payload, rows);
    std::string frame;
    frames::append(frame, static_cast<char>(WriterFrame::written), payload);
    return frame;
}

std::string failedFrame(const std::exception& error) {
    std::string frame;
    frames::append(frame, static_cast<char>(WriterFrame::failure),
                   reportMessages::encodeFailure(error));
    return frame;
}

void WriterReportReader::feed(std::string_view bytes) {
    const bool shapely = splitter.feed(bytes, [this](char type, std::string_view payload) {
        if (heard) {
            throw ReportError(); // one frame, and nothing after it
        }
        heard = true;
        switch (static_cast<WriterFrame>(type)) {
        case WriterFrame::failure:
            report.failure = reportMessages::decodeFailure(payload);
            return;
        case WriterFrame::written:
            if (payload.size() != 8) {
                throw ReportError();
            }
            report.rowsWritten = helperProtocol::readLittleEndian<std::uint64_t>(payload);
            return;
        }
        // A type byte that matches neither case ends up here, since the cast accepts any char.
        throw ReportError();
    });
    if (!shapely) {
        throw ReportError();
    }
}

WriterReport WriterReportReader::finish() {
    // Bytes that ended before the first frame or inside a later one make no report.
    if (!heard || !splitter.atFrameEnd()) {
        throw ReportError();
    }
    return report;
}

} // namespace lumetra
