/*
 * Packs files from disk into one zip archive, in the order of the list. Each source is streamed
 * through a single chunk buffer shared by all entries, so memory use does not grow with file size.
 * A failure to open or read a source is thrown, naming the part inside the workbook rather than
 * the path on disk.
 */
#include "OrvoKit/ZipFile.h"

#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"
#include "OrvoKit/ZipWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace orvo::ZipFile {

namespace {

constexpr std::size_t chunkSize = 65536;

std::string describedPart(const ZipEntry& entry) {
    return "workbook part \u201C" + entry.name + "\u201D";
}

void writeEntry(ZipWriter& zip, const ZipEntry& entry, std::vector<char>& chunk) {
    // Opened before the entry begins, so an unreadable source fails without starting one.
    FileHandle source(::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.isOpen()) {
        throwSystemError("Cannot read " + describedPart(entry));
    }
    zip.beginEntry(entry.name);
    for (;;) {
        ssize_t count = ::read(source.descriptor(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throwSystemError("Cannot read " + describedPart(entry));
        }
        // The end of the source; an empty file still gets its entry, with no data written.
        if (count == 0) {
            return;
        }
        zip.write(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
    }
}

} // namespace

void write(const std::vector<ZipEntry>& entries, const std::filesystem::path& destination) {
    ZipWriter zip(destination);
    std::vector<char> chunk(chunkSize);
    for (const ZipEntry& entry : entries) {
        writeEntry(zip, entry, chunk);
    }
    // Reached only when every entry was written, as an exception skips it.
    zip.finish();
}

} // namespace orvo::ZipFile
