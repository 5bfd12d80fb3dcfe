/*
 * Finds where a transport file's rows begin by scanning its records for the rows header, then
 * judges the bytes that follow the last row read. All reads use pread, so the descriptor's own
 * position stays where ReadStat left it.
 */
#include "helper/TransportTail.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::helper {

namespace {

constexpr std::uint64_t recordSize = 80;
constexpr std::string_view rowsHeader = "HEADER RECORD*******OBS";
constexpr std::string_view memberHeader = "HEADER RECORD*******MEMB";

// The bytes at offset, fewer at the file's end.
std::string bytesAt(int descriptor, std::uint64_t offset, std::uint64_t count) {
    std::string bytes(count, '\0');
    std::uint64_t got = 0;
    while (got < count) {
        const ssize_t read =
            ::pread(descriptor, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (read <= 0) {
            break;
        }
        got += static_cast<std::uint64_t>(read);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace

bool transportEndsInsideARow(int descriptor, std::uint64_t rowBytes, std::uint64_t rows) {
    struct stat status {};
    if (rowBytes == 0 || ::fstat(descriptor, &status) != 0) {
        return false;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // The rows start after the first member's rows header, a record of its own.
    std::uint64_t rowsStart = 0;
    // A multiple of the record size, so records stay aligned in each chunk and no header straddles
    // two.
    constexpr std::uint64_t chunk = recordSize * 1024;
    for (std::uint64_t at = 0; at < size && rowsStart == 0; at += chunk) {
        const std::string records = bytesAt(descriptor, at, chunk);
        for (std::size_t record = 0; record + recordSize <= records.size(); record += recordSize) {
            if (std::string_view(records).substr(record).starts_with(rowsHeader)) {
                rowsStart = at + record + recordSize;
                break;
            }
        }
    }
    // Dividing the bytes available, rather than multiplying rows by rowBytes, keeps a huge row
    // count from overflowing; past this test the product below fits inside the file.
    if (rowsStart == 0 || rows > (size - std::min(size, rowsStart)) / rowBytes) {
        return false; // ReadStat says what is wrong with such a file
    }
    const std::uint64_t rowsEnd = rowsStart + rows * rowBytes;
    const std::string tail = bytesAt(descriptor, rowsEnd, rowBytes + recordSize);
    for (std::size_t i = 0; i < tail.size(); ++i) {
        // A member header counts only at a multiple of 80 from the file's start, and is tested
        // before the blank check because its first letter would pass for row data. With rowsStart
        // 800 and 3 rows of 30 bytes, rowsEnd is 890, so 70 blanks may precede a header at 960.
        if ((rowsEnd + i) % recordSize == 0 &&
            std::string_view(tail).substr(i).starts_with(memberHeader)) {
            return false;
        }
        if (tail[i] != ' ') {
            return true;
        }
    }
    return false;
}

} // namespace lumetra::helper
