#pragma once

#include "LumetraCore/convert/ConversionReport.h"
#include "LumetraCore/export/ExportColumns.h"
#include "LumetraCore/export/RowProgress.h"
#include "LumetraCore/export/TableFormat.h"
#include "LumetraCore/export/TargetOptions.h"
#include "LumetraCore/export/TextSink.h"
#include "LumetraCore/model/StatisticalFormat.h"
#include "LumetraCore/table/DataTable.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string_view>

namespace lumetra {

// One export, as a format module sees it.
struct ExportJob {
    const DataTable& table;
    // The variables to write, and how their cells are shown.
    const ExportColumns& columns;
    // The file to write, new, in a private staging folder; moved into place once written.
    std::filesystem::path file;
    // Room for the module's own intermediate files, removed afterwards.
    std::filesystem::path stagingDirectory;
    // What a text file starts with (the byte order mark, for the formats that want one).
    std::string_view textPreamble;
    RowProgress& rows;
    // When the export goes straight to an open descriptor (standard output) instead of file,
    // for a module that streams.
    int streamDescriptor = -1;
    std::stop_token stop;
    // What a statistical file could not hold as the table has it; text formats leave it empty.
    ConversionReport* report = nullptr;
    TableFormat format;
    // The destination's name, for the sentences of a module that names it ("standard output" for
    // a stream), and whether it is a stream, which a module that does not stream is copied to.
    std::string destinationName;
    bool toStream = false;
    // How the sandboxed helper runs, for a module that writes through it.
    HelperOptions helper = {};
    // The format's own options, as given (the defaults where none were).
    TargetOptions options = {};
    // Stata and SAS transport files: user-missing codes as tagged missing values.
    bool tagUserMissing = false;

    // Where a text format writes: the stream, or else file.
    TextSink openTextOutput() const;
};

// What the export driver knows of a format: a new format is one writer and one row in the table.
struct ExportFormatModule {
    TableFormat format;
    // The file extension, and the name in messages in upper case.
    std::string_view extension;
    // As messages name it, and as a menu does (with its access key after "&").
    std::string_view displayName;
    std::string_view menuName;
    // The statistical package's file it is, written with the whole dictionary; none for the
    // text formats and the workbook.
    std::optional<StatisticalFormat> statisticalFormat;
    // Words a person may read on a terminal; the others are bytes for programs, never written
    // to one.
    bool text;
    // Text formats start with a UTF-8 byte order mark, so that spreadsheets read them as UTF-8.
    bool byteOrderMark;
    // Whether the module can write to a stream as it goes; a workbook cannot, a ZIP archive
    // being finished only once its parts are.
    bool streams;
    // The options of its own it takes, if any.
    OwnOptions ownOptions;
    void (*write)(const ExportJob& job);
};

const ExportFormatModule& exportFormatModule(TableFormat format);

} // namespace lumetra
