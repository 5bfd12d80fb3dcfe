// libFuzzer target: the application's side of the reader's report. A hijacked reader can send
// anything; it must end in a clean error or a consistent table, never a crash.
#include "LumetraCore/helper/ReaderReport.h"
#include "LumetraCore/table/TableFromReport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumetra;
    try {
        ReportReader reader;
        reader.onProgress = [](double) {
        };
        // Fed in two pieces, as a pipe would deliver them.
        std::string_view bytes(reinterpret_cast<const char*>(data), size);
        reader.feed(bytes.substr(0, size / 2));
        reader.feed(bytes.substr(size / 2));
        ReaderReport report = reader.finish();
        auto table = tableFromReport("fuzz", std::move(report), RowSpool("/tmp"));
        for (std::int64_t i = 0; i < table->rowCount(); ++i) {
            table->row(i);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
