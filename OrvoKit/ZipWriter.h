#pragma once

#include "OrvoKit/OrvoError.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct archive;

namespace orvo {

// Writes a ZIP archive entry by entry, each deflated (at the fastest level) as its bytes come:
// an entry whose size is not known ahead, such as a worksheet of a million rows, is never staged
// anywhere first. Throws OrvoError with libarchive's failing step ("Cannot open output file.",
// "Incomplete workbook entry.", …), or SystemError of the kind given when the file system under it
// fails (a full disk). What was written before a failure stays; the caller discards it.
class ZipWriter {
public:
    explicit ZipWriter(const std::filesystem::path& destination,
                       FailureKind systemFailures = FailureKind::file);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts the entry at `name` inside the archive ("xl/worksheets/sheet1.xml"); the previous
    // entry ends here.
    void beginEntry(const std::string& name);
    void write(std::string_view bytes);
    // A whole entry at once.
    void addEntry(const std::string& name, std::string_view bytes);
    // Ends the last entry and the archive.
    void finish();

private:
    struct ArchiveFree {
        void operator()(archive* zip) const;
    };
    std::unique_ptr<archive, ArchiveFree> zip;
    FailureKind systemFailures;
};

} // namespace orvo
