#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvo {

// One file to pack: its path inside the archive ("xl/worksheets/sheet1.xml") and the file whose
// whole content becomes the entry's data.
struct ZipEntry {
    std::string name;
    std::filesystem::path source;

    friend bool operator==(const ZipEntry&, const ZipEntry&) = default;
};

namespace ZipFile {

// Packs the entries, in order, into a new ZIP archive at destination (replacing a file there),
// streaming each source in 64 KiB chunks. Throws OrvoError with libarchive's failing step
// ("Cannot open output file.", "Incomplete workbook entry.", …) or SystemError for a source
// that cannot be read. What was written before a failure stays; the caller discards it.
void write(const std::vector<ZipEntry>& entries, const std::filesystem::path& destination);

} // namespace ZipFile

} // namespace orvo
