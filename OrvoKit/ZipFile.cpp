#include "OrvoKit/ZipFile.h"

#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo::ZipFile {

namespace {

constexpr std::size_t chunkSize = 65536;

// archive_write_free also closes an archive that is still open, which is all a failed
// archive needs: what it wrote so far is discarded by the caller.
using ArchiveOwner = std::unique_ptr<archive, decltype(&archive_write_free)>;
using EntryOwner = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

std::string describedPart(const ZipEntry& entry) {
    return "workbook part \u201C" + entry.name + "\u201D";
}

void writeEntry(archive* zip, const ZipEntry& entry, std::vector<char>& chunk) {
    EntryOwner header(archive_entry_new(), &archive_entry_free);
    if (!header) {
        throw OrvoError("Cannot create ZIP entry.");
    }
    struct stat status {};
    if (::stat(entry.source.c_str(), &status) != 0) {
        throwSystemError("Cannot read " + describedPart(entry));
    }
    archive_entry_set_pathname_utf8(header.get(), entry.name.c_str());
    archive_entry_set_filetype(header.get(), AE_IFREG);
    archive_entry_set_perm(header.get(), 0644);
    archive_entry_set_size(header.get(), status.st_size);
    if (archive_write_header(zip, header.get()) != ARCHIVE_OK) {
        throw OrvoError("Cannot write workbook entry.");
    }
    FileHandle source(::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.isOpen()) {
        throwSystemError("Cannot read " + describedPart(entry));
    }
    for (;;) {
        ssize_t count = ::read(source.descriptor(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throwSystemError("Cannot read " + describedPart(entry));
        }
        if (count == 0) {
            return;
        }
        if (archive_write_data(zip, chunk.data(), static_cast<std::size_t>(count)) != count) {
            throw OrvoError("Incomplete workbook entry.");
        }
    }
}

} // namespace

void write(const std::vector<ZipEntry>& entries, const std::filesystem::path& destination) {
    ArchiveOwner zip(archive_write_new(), &archive_write_free);
    if (!zip) {
        throw OrvoError("Cannot create ZIP archive.");
    }
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK) {
        throw OrvoError("Cannot open output file.");
    }
    // The fastest deflate level: worksheets are highly repetitive XML, so it still shrinks them
    // several times over, at a fraction of the default level's time.
    archive_write_set_options(zip.get(), "zip:compression-level=1");
    if (archive_write_open_filename(zip.get(), destination.c_str()) != ARCHIVE_OK) {
        throw OrvoError("Cannot open output file.");
    }
    std::vector<char> chunk(chunkSize);
    for (const ZipEntry& entry : entries) {
        writeEntry(zip.get(), entry, chunk);
    }
    if (archive_write_close(zip.get()) != ARCHIVE_OK) {
        throw OrvoError("Could not finish ZIP archive.");
    }
}

} // namespace orvo::ZipFile
