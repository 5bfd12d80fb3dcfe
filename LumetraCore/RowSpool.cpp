/*
 * Stores row records end to end in a file and finds them again by their end offsets. New bytes
 * gather in a buffer, commitRecord marks where a record ends, and flush moves finished records to
 * the file. Reads go to the file alone, so a record must be flushed before readRecord can return
 * it.
 */
#include "LumetraCore/RowSpool.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

RowSpool::RowSpool(const std::filesystem::path& directory) {
    std::string path = (directory / "Lumetra-XXXXXX").string();
    // mkostemp creates the file exclusively with mode 0600, so no other user can read the rows.
    int descriptor = ::mkostemp(path.data(), O_CLOEXEC);
    if (descriptor < 0) {
        throw orvo::OrvoError("Cannot allocate local row storage.");
    }
    file = orvo::FileHandle(descriptor);
    ::unlink(path.c_str());
    buffer.reserve(writeThreshold * 2);
}

RowSpool::RowSpool(orvo::FileHandle adopted) : file(std::move(adopted)) {
    buffer.reserve(writeThreshold * 2);
}

// Takes over the index of a file written elsewhere, after checking it. Ends must rise strictly, so
// empty records are refused, and the last one must equal the file size; with no ends the file must
// be empty.
void RowSpool::adoptRecordEnds(std::vector<std::uint64_t> ends) {
    std::uint64_t previous = 0;
    for (std::uint64_t end : ends) {
        if (end <= previous) {
            throw orvo::OrvoError("The row storage does not match its index.");
        }
        previous = end;
    }
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0 || static_cast<std::uint64_t>(status.st_size) != previous) {
        throw orvo::OrvoError("The row storage does not match its index.");
    }
    // The leading 0 lets row i span entries i and i + 1: ends 40 and 100 become 0, 40, 100, and
    // row 1 is bytes 40 to 100.
    recordEnds.assign(1, 0);
    recordEnds.insert(recordEnds.end(), ends.begin(), ends.end());
    writtenBytes = previous;
}

std::size_t RowSpool::uncommittedBytes() const {
    // Everything appended so far, less the end of the last committed record, leaves the size of
    // the record still being built.
    return static_cast<std::size_t>(writtenBytes + buffer.size() - recordEnds.back());
}

void RowSpool::commitRecord() {
    // The end is a position in the whole spool, so bytes already flushed count too.
    recordEnds.push_back(writtenBytes + buffer.size());
    if (buffer.size() >= writeThreshold) {
        flush();
    }
}

void RowSpool::flush() {
    // Only whole records are written. With 100 bytes written, a last end of 150 and 70 bytes
    // buffered, 50 go out and the 20 of the unfinished record stay.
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

std::size_t RowSpool::readRecord(std::int64_t index, std::string& record,
                                 std::size_t padding) const {
    if (index < 0 || index >= rowCount()) {
        throw orvo::OrvoError("Row is outside the table.");
    }
    std::uint64_t start = recordEnds[static_cast<std::size_t>(index)];
    auto length = static_cast<std::size_t>(recordEnds[static_cast<std::size_t>(index) + 1] - start);
    // Sized for the padding as well, but only the first length bytes are read into; the rest stay
    // zero.
    record.assign(length + padding, '\0');
    long count = file.readAt(std::as_writable_bytes(std::span(record.data(), length)), start);
    // A short read counts as failure too, since part of a record cannot be decoded.
    if (count < 0 || static_cast<std::size_t>(count) != length) {
        throw orvo::OrvoError("Cannot read the local row cache.");
    }
    return length;
}

} // namespace lumetra
