#pragma once

#include "LumetraCore/parquet/PageCompression.h"

namespace lumetra {

// How a Parquet file is written.
struct ParquetOptions {
    parquet::Compression compression = parquet::Compression::zstd;
    // After the variables, for each column that can hold missing codes (user-missing values,
    // .a–.z), a text column "<name>_missing" holding each null's code, so that every cell's
    // code travels.
    bool missingCodeColumns = false;

    friend bool operator==(const ParquetOptions&, const ParquetOptions&) = default;
};

} // namespace lumetra
