#pragma once

#include "LumetraCore/export/RowProgress.h"
#include "LumetraCore/export/TableFormat.h"
#include "LumetraCore/table/DataTable.h"

#include <filesystem>
#include <string_view>

namespace lumetra {

// One export, as a format module sees it.
struct ExportJob {
    const DataTable& table;
    // The file to write, new, in a private staging folder; moved into place once written.
    std::filesystem::path file;
    // Room for the module's own intermediate files, removed afterwards.
    std::filesystem::path stagingDirectory;
    // What a text file starts with (the byte order mark, for the formats that want one).
    std::string_view textPreamble;
    RowProgress& rows;
};

// What the export driver knows of a format: a new format is one writer and one row in the table.
struct ExportFormatModule {
    TableFormat format;
    // The file extension, and the name in messages in upper case.
    std::string_view extension;
    // Text formats start with a UTF-8 byte order mark, so that spreadsheets read them as UTF-8.
    bool byteOrderMark;
    void (*write)(const ExportJob& job);
};

const ExportFormatModule& exportFormatModule(TableFormat format);

} // namespace lumetra
