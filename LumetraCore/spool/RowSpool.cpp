/*
 * Stores variable-length records back to back in one file and finds them again by an in-memory
 * list of their end offsets: record i lies between entries i and i + 1. Appended bytes gather in a
 * buffer and reach the file in large writes, while the reads go to the file alone, so a record has
 * to be flushed before it can be read. An existing file can be adopted instead, with its offsets
 * checked against the file's size before they are used.
 */
#include "LumetraCore/spool/RowSpool.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

RowSpool::RowSpool(const std::filesystem::path& directory) {
    // mkostemp replaces the X's in place, so path holds the real name when the file is unlinked
    // below.
    std::string path = (directory / "Lumetra-XXXXXX").string();
    // mkostemp creates the file exclusively with mode 0600, so no other user can read the rows.
    int descriptor = ::mkostemp(path.data(), O_CLOEXEC);
    if (descriptor < 0) {
        orvo::throwSystemError("Cannot create the row storage in the temporary folder " +
                               orvo::quotedPath(directory));
    }
    // Once the descriptor is owned, the name can go: the bytes stay reachable through the
    // descriptor and the system frees them when it is closed, even after a crash.
    file = orvo::FileHandle(descriptor);
    ::unlink(path.c_str());
    buffer.reserve(writeThreshold * 2);
}

RowSpool::RowSpool(orvo::FileHandle adopted) : file(std::move(adopted)) {
    buffer.reserve(writeThreshold * 2);
}

void RowSpool::adoptRecordEnds(std::vector<std::uint64_t> ends) {
    adoptEnds(std::move(ends), true);
}

void RowSpool::adoptFirstRecordEnds(std::vector<std::uint64_t> ends) {
    adoptEnds(std::move(ends), false);
}

void RowSpool::adoptEnds(std::vector<std::uint64_t> ends, bool wholeFile) {
    std::uint64_t previous = 0;
    for (std::uint64_t end : ends) {
        // Ends must rise strictly from above 0, so an empty record is refused too. Ends of 10 and
        // 25 describe records at 0 to 10 and 10 to 25.
        if (end <= previous) {
            throw orvo::OrvoError("The row storage does not match its index.");
        }
        previous = end;
    }
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) {
        throw orvo::OrvoError("The row storage does not match its index.");
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // With a last end of 25, a whole file must have exactly 25 bytes, while the first records of a
    // longer file need only 25 or more.
    if (wholeFile ? size != previous : size < previous) {
        throw orvo::OrvoError("The row storage does not match its index.");
    }
    // The leading 0 is the first record's start, which lets every record be measured as the
    // difference of two neighbours. The old index is replaced only after all the checks have
    // passed.
    recordEnds.assign(1, 0);
    recordEnds.insert(recordEnds.end(), ends.begin(), ends.end());
    writtenBytes = previous;
}

void RowSpool::checkCellCount(std::size_t decoded, std::size_t first, std::size_t count) const {
    // Zero means that no cell count is known, so there is nothing to compare with.
    if (cellsPerRecord == 0) {
        return;
    }
    // With 10 cells a record, asking for 5 from cell 8 must give 2, and asking from cell 12 must
    // give none.
    const std::size_t held = first < cellsPerRecord ? cellsPerRecord - first : 0;
    if (decoded != std::min(held, count)) {
        throw orvo::OrvoError("The row storage does not match its index.");
    }
}

void RowSpool::commitRecord() {
    // The end is a position in the file, counted as if the buffer were already written after the
    // bytes that are there.
    recordEnds.push_back(writtenBytes + buffer.size());
    if (buffer.size() >= writeThreshold) {
        flush();
    }
}

void RowSpool::flush() {
    // Only whole records go out. With 1000 bytes written, a last end of 1500 and 620 bytes in the
    // buffer, 500 are written and the 120 of an unfinished record stay, to begin at 1500.
    std::size_t committed = static_cast<std::size_t>(recordEnds.back() - writtenBytes);
    if (committed == 0) {
        return;
    }
    if (int error = file.writeAll(std::as_bytes(std::span(buffer.data(), committed)))) {
        throw orvo::SystemError(std::error_code(error, std::generic_category()),
                                "Cannot write the local row storage");
    }
    writtenBytes += committed;
    buffer.consume(committed);
}

namespace {

constexpr std::string_view unreadableMessage = "Cannot read the local row cache.";

} // namespace

std::string_view RowSpool::readRecord(std::int64_t index, std::string& record) const {
    return readRecordStart(index, SIZE_MAX, record);
}

std::size_t RowSpool::recordSize(std::int64_t index) const {
    if (index < 0 || index >= rowCount()) {
        throw orvo::OrvoError("Row is outside the table.");
    }
    const auto at = static_cast<std::size_t>(index);
    return static_cast<std::size_t>(recordEnds[at + 1] - recordEnds[at]);
}

void RowSpool::adoptCellCheckpoints(std::size_t stride, std::size_t perRecord,
                                    std::vector<std::uint64_t> offsets) {
    const auto records = static_cast<std::size_t>(rowCount());
    // Dividing rather than multiplying records by perRecord keeps a huge count from overflowing
    // into a match. The record ends must be in place before this call, as both the count and the
    // sizes come from them.
    if (stride == 0 || perRecord == 0 || offsets.size() / perRecord != records ||
        offsets.size() % perRecord != 0) {
        throw orvo::OrvoError("The row storage does not match its index.");
    }
    for (std::size_t record = 0; record < records; ++record) {
        std::uint64_t previous = 0;
        const std::uint64_t size = recordEnds[record + 1] - recordEnds[record];
        for (std::size_t i = 0; i < perRecord; ++i) {
            const std::uint64_t offset = offsets[record * perRecord + i];
            // Offsets count from the record's start and must rise strictly inside it, so that
            // readRecordFrom always has at least one byte left after a checkpoint.
            if (offset <= previous || offset >= size) {
                throw orvo::OrvoError("The row storage does not match its index.");
            }
            previous = offset;
        }
    }
    checkpointStride = stride;
    checkpointsPerRecord = perRecord;
    checkpoints = std::move(offsets);
}

std::optional<RowSpool::RecordPart> RowSpool::readRecordFrom(std::int64_t index, std::size_t cell,
                                                             std::size_t count,
                                                             std::size_t bytesPerCell,
                                                             std::string& record) const {
    const std::size_t size = recordSize(index); // checks the index
    // The first checkpoint stands at cell checkpointStride; for earlier cells there is none to
    // start from, and the caller gets no part.
    if (checkpointStride == 0 || cell < checkpointStride) {
        return std::nullopt;
    }
    // With a stride of 100, cell 250 and a count of 10, nearest is 2, the part starts at cell 200,
    // and room is made for 50 + 10 + 1 = 61 cells. A cell beyond the last checkpoint starts from
    // that one. nearest is at least 1 here, so the slot below cannot fall before the record's own.
    const std::size_t nearest = std::min(cell / checkpointStride, checkpointsPerRecord);
    const std::uint64_t offset =
        checkpoints[static_cast<std::size_t>(index) * checkpointsPerRecord + nearest - 1];
    const std::size_t cells = cell - nearest * checkpointStride + count + 1;
    const std::size_t length = std::min<std::size_t>(size - offset, cells * bytesPerCell);
    // The buffer only grows: a fresh one for each read would be cleared page by page.
    if (record.size() < length + readPadding) {
        record.resize(length + readPadding);
    }
    const long read = file.readAt(std::as_writable_bytes(std::span(record.data(), length)),
                                  recordEnds[static_cast<std::size_t>(index)] + offset);
    if (read < 0 || static_cast<std::size_t>(read) != length) {
        throw orvo::OrvoError(std::string(unreadableMessage));
    }
    // The reused buffer may hold bytes of a longer read just past this part, so the padding is
    // cleared each time.
    std::fill_n(record.data() + length, readPadding, '\0');
    record[0] = '['; // the comma before the checkpoint's cell
    // The last member tells whether the part reaches the record's end; if not, it may stop in the
    // middle of a cell.
    return RecordPart{nearest * checkpointStride, std::string_view(record.data(), length),
                      length == size - offset};
}

std::string_view RowSpool::readRecordStart(std::int64_t index, std::size_t maxBytes,
                                           std::string& record) const {
    // recordSize also checks the index, before it is used below. The view returned points into
    // record and lasts only until that string changes.
    const std::size_t length = std::min(recordSize(index), maxBytes);
    const std::uint64_t start = recordEnds[static_cast<std::size_t>(index)];
    record.assign(length + readPadding, '\0');
    long count = file.readAt(std::as_writable_bytes(std::span(record.data(), length)), start);
    if (count < 0 || static_cast<std::size_t>(count) != length) {
        throw orvo::OrvoError(std::string(unreadableMessage));
    }
    return std::string_view(record.data(), length);
}

std::int64_t RowSpool::readBlock(std::int64_t first, std::size_t maxBytes,
                                 orvo::ByteBuffer& block) const {
    if (first < 0 || first >= rowCount()) {
        throw orvo::OrvoError("Row is outside the table.");
    }
    const auto at = [this](std::int64_t index) {
        return recordEnds[static_cast<std::size_t>(index)];
    };
    const std::uint64_t start = at(first);
    // The first record is taken whatever its size, so a block is never empty and may exceed
    // maxBytes. For records of 400, 500 and 300 bytes and a limit of 1000, the block takes two
    // (900) and end is first + 2, the first row not in it.
    std::int64_t end = first + 1;
    while (end < rowCount() && at(end + 1) - start <= maxBytes) {
        ++end;
    }
    const auto length = static_cast<std::size_t>(at(end) - start);
    block.clear();
    char* into = block.room(length + readPadding);
    std::memset(into + length, 0, readPadding);
    long count = file.readAt(std::as_writable_bytes(std::span(into, length)), start);
    if (count < 0 || static_cast<std::size_t>(count) != length) {
        throw orvo::OrvoError(std::string(unreadableMessage));
    }
    // Counted only once the read has proved complete, and without the padding.
    block.advance(length);
    return end;
}

} // namespace lumetra
