// libFuzzer target: what the helper does with a file's bytes — sniff, parse with
// ReadStat into a spool, then read every row back as the application would.
#include "LumetraCore/open/SourceSniffer.h"
#include "LumetraCore/spool/RowScanner.h"
#include "LumetraCore/table/DataTable.h"
#include "OrvoKit/FileHandle.h"
#include "helper/ParseSource.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumetra;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SourceFormat format = SourceFormat::sasCatalog;
    const std::string_view firstBytes = bytes.substr(0, sniffedByteCount);
    if (!isSasCatalog(firstBytes)) { // a catalog is refused as data but parsed for its labels
        try {
            format = sniffSourceFormat(firstBytes, "fuzz");
        } catch (const std::exception&) {
            return 0;
        }
    }
    orvo::FileHandle input(::memfd_create("fuzz-input", MFD_CLOEXEC));
    if (!input.isOpen() || input.writeAll(std::as_bytes(std::span(bytes))) != 0) {
        return 0;
    }
    try {
        RowSpool spool("/tmp");
        TableDictionary dictionary =
            helper::parseSource(input.descriptor(), format, "fuzz", spool, {}).dictionary;
        DataTable table("fuzz", std::move(dictionary), std::move(spool));
        RowScanner scanner(table.spool());
        while (scanner.next() != nullptr) {
        }
        for (std::size_t column = 0; column < table.variables().size(); ++column) {
            if (table.variables()[column].isNumeric()) {
                table.summary(column);
            }
        }
    } catch (const std::exception&) {
        // Every failure must be an exception with a sentence; a crash is what we look for.
    }
    return 0;
}
