// libFuzzer target: the application's side of the reader's report. A hijacked reader can send
// anything and write anything into the spool; it must end in a clean error or a consistent
// table, never a crash, whatever is then asked of the table.
//
// An input is what the reader hands over: a u32 (little-endian) count of spool bytes, those
// bytes, then the report. scripts/fuzz seeds the corpus with the real reader's output for the
// fixtures, so that mutations start from whole reports and reach the table.
#include "LumetraCore/helper/ReaderReport.h"
#include "LumetraCore/table/ResponseSetTable.h"
#include "LumetraCore/table/TableFromReport.h"

#include <cstdint>
#include <cstring>
#include <numeric>
#include <unistd.h>

namespace {

using namespace lumetra;

RowSpool spoolHolding(std::string_view bytes) {
    RowSpool spool("/tmp");
    if (::pwrite(spool.descriptor(), bytes.data(), bytes.size(), 0) !=
        static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("spool");
    }
    return spool;
}

// Everything the window and the command line ask of a table once it is there.
void useTable(const DataTable& table) {
    std::string record;
    const std::size_t width = table.variables().size();
    for (std::int64_t i = 0; i < table.rowCount(); ++i) {
        table.row(i);
        // A wide row's far cells come by way of its checkpoints.
        table.row(i, width / 2, 8, record);
    }
    std::vector<std::size_t> columns(width);
    std::iota(columns.begin(), columns.end(), 0);
    table.statistics(columns, {}, nullptr, table.fileWeight());
    for (const ResponseSet& set : table.responseSets()) {
        responseSetTable(table, set, {}, nullptr, table.fileWeight());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::uint32_t spoolSize = 0;
    if (input.size() < 4) {
        return 0;
    }
    std::memcpy(&spoolSize, input.data(), 4);
    input.remove_prefix(4);
    if (spoolSize > input.size()) {
        return 0;
    }
    const std::string_view spoolBytes = input.substr(0, spoolSize);
    const std::string_view reportBytes = input.substr(spoolSize);
    try {
        ReportReader reader;
        reader.onProgress = [](double) {
        };
        reader.onFirstRows = [&](ReaderReport first) {
            try {
                RowSpool rows = spoolHolding(spoolBytes);
                rows.adoptFirstRecordEnds(std::move(first.recordEnds));
                DataTable table("fuzz", std::move(first.dictionary), std::move(rows));
                useTable(table);
            } catch (const std::exception&) {
            }
        };
        // Fed in two pieces, as a pipe would deliver them.
        reader.feed(reportBytes.substr(0, reportBytes.size() / 2));
        reader.feed(reportBytes.substr(reportBytes.size() / 2));
        ReaderReport report = reader.finish();
        auto table = tableFromReport("fuzz", std::move(report), spoolHolding(spoolBytes));
        useTable(*table);
    } catch (const std::exception&) {
    }
    return 0;
}
