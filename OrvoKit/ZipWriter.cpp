#include "OrvoKit/ZipWriter.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <archive.h>
#include <archive_entry.h>

namespace orvo {

namespace {

using EntryOwner = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

// A failure of the file system under the archive (a full disk, a file-size limit) is told as
// the system's error, so that the caller can say which folder failed; anything else in
// libarchive's step.
[[noreturn]] void fail(archive* zip, const char* step, FailureKind systemFailures) {
    if (const int error = archive_errno(zip); error > 0) {
        throwSystemError(error, "Cannot write the workbook", systemFailures);
    }
    throw OrvoError(step);
}

} // namespace

// archive_write_free also closes an archive that is still open, which is all a failed archive
// needs: what it wrote so far is discarded by the caller.
void ZipWriter::ArchiveFree::operator()(archive* zip) const {
    archive_write_free(zip);
}

ZipWriter::ZipWriter(const std::filesystem::path& destination, FailureKind systemFailures)
    : zip(archive_write_new()), systemFailures(systemFailures) {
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
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::beginEntry(const std::string& name) {
    EntryOwner header(archive_entry_new(), &archive_entry_free);
    if (!header) {
        throw OrvoError("Cannot create ZIP entry.");
    }
    archive_entry_set_pathname_utf8(header.get(), name.c_str());
    archive_entry_set_filetype(header.get(), AE_IFREG);
    archive_entry_set_perm(header.get(), 0644);
    // No size: libarchive then writes the sizes after the data (a data descriptor), in the
    // 64-bit form, so that an entry may pass 4 GiB.
    if (archive_write_header(zip.get(), header.get()) != ARCHIVE_OK) {
        fail(zip.get(), "Cannot write workbook entry.", systemFailures);
    }
}

void ZipWriter::write(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (archive_write_data(zip.get(), bytes.data(), bytes.size()) !=
        static_cast<la_ssize_t>(bytes.size())) {
        fail(zip.get(), "Incomplete workbook entry.", systemFailures);
    }
}

void ZipWriter::addEntry(const std::string& name, std::string_view bytes) {
    beginEntry(name);
    write(bytes);
}

void ZipWriter::finish() {
    if (archive_write_close(zip.get()) != ARCHIVE_OK) {
        fail(zip.get(), "Could not finish ZIP archive.", systemFailures);
    }
}

} // namespace orvo
