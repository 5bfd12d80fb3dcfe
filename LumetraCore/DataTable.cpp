/*
 * Builds tables around a row spool and reads single rows back from it. Opening a file is left to
 * TableReader, which has friend access to fill in the table's private parts.
 */
#include "LumetraCore/DataTable.h"

#include "LumetraCore/CellJson.h"
#include "LumetraCore/TableReader.h"
#include "OrvoKit/TemporaryDirectory.h"

namespace lumetra {

DataTable::DataTable(std::string source) : DataTable(std::move(source), orvo::temporaryDirectory()) {}

DataTable::DataTable(std::string source, const std::filesystem::path& spoolDirectory)
    : spool(spoolDirectory), sourceName(std::move(source)) {}

DataTable::DataTable(std::string source, orvo::FileHandle spoolFile)
    : spool(std::move(spoolFile)), sourceName(std::move(source)) {}

std::shared_ptr<const DataTable> DataTable::open(const std::filesystem::path& path,
                                                 const ProgressObserver& progress,
                                                 const ReaderProcessOptions& reader) {
    return TableReader::read(path, progress, reader);
}

std::vector<Cell> DataTable::row(std::int64_t index) const {
    std::string record;
    // The string comes back longer than the record, with padding for the decoder at its end, so
    // the view below is cut to the returned length.
    std::size_t length = spool.readRecord(index, record, RowDecoder::padding);
    RowDecoder decoder;
    return decoder.decodePadded(std::string_view(record.data(), length));
}

} // namespace lumetra
