#pragma once

#include "LumetraCore/parquet/PageCompression.h"
#include "LumetraCore/parquet/ParquetSchema.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumetra::parquet {

// A data page (version 1) of values with their definition levels, or a dictionary page.
struct PageHeader {
    bool dictionary = false;
    std::int32_t uncompressedSize = 0;
    std::int32_t compressedSize = 0;
    std::int32_t valueCount = 0;
    Encoding encoding = Encoding::plain;
};

// The Thrift form of a page's header, which precedes it in the file.
std::string encodePageHeader(const PageHeader& header);

struct FileFooter {
    std::vector<ColumnSchema> columns;
    std::vector<RowGroupWritten> rowGroups;
    std::int64_t rowCount = 0;
    KeyValues metadata;
    std::string createdBy;
    Compression compression = Compression::none;
};

// The Thrift form of the file's FileMetaData.
std::string encodeFooter(const FileFooter& footer);

} // namespace lumetra::parquet
