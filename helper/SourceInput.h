#pragma once

#include "helper/InflatedSavSource.h"
#include "helper/StataLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <readstat.h>
#include <vector>

namespace lumetra::helper {

// ReadStat's input, read from a descriptor that is already open: the reader opens nothing by
// name (the sandboxed helper process may not), and reads in 1 MiB blocks where ReadStat's own
// input makes one system call for every few bytes it asks for.
class SourceInput {
public:
    // rewrites: bytes handed to ReadStat in place of the file's (see longTextKeyRewrites).
    // inflated: a .zsav to present as the .sav it holds, from its dataStart() on.
    explicit SourceInput(int descriptor, std::vector<KeyRewrite> rewrites = {},
                         std::unique_ptr<InflatedSavSource> inflated = nullptr);

    // An SPSS file's rows come in blocks of eight bytes. ReadStat drops the whole last buffer of
    // compressed rows when the file ends inside a block, and with it every row that buffer held
    // (all of a small file's): a read the file's end cuts short is handed over in whole blocks.
    void deliverWholeBlocksAtTheEnd() { wholeBlocks = true; }

    // Makes the parser read through this input; it must outlive the parse.
    void install(readstat_parser_t* parser);

    // Whether the blocks of a .zsav presented as a .sav could not all be inflated.
    bool compressedDataDamaged() const { return inflated && inflated->hasFailed(); }

    // The last read the file's end cut short: how many bytes were asked for and how many
    // came. ReadStat ends a Stata file's value labels (before release 117) at any short read,
    // without a word; only a read of a table's length that finds no byte at all is their end.
    struct ShortRead {
        std::size_t asked = 0;
        std::size_t delivered = 0;
    };
    const std::optional<ShortRead>& lastShortRead() const { return shortRead; }

private:
    static int open(const char* path, void* context);
    static int close(void* context);
    static readstat_off_t seek(readstat_off_t offset, readstat_io_flags_t whence, void* context);
    static ssize_t read(void* buffer, size_t count, void* context);
    static readstat_error_t update(long fileSize, readstat_progress_handler progress,
                                   void* userContext, void* context);

    void applyRewrites();

    int descriptor;
    std::vector<KeyRewrite> rewrites;
    std::unique_ptr<InflatedSavSource> inflated;
    std::unique_ptr<char[]> buffer; // not zero-filled: a tiny file must not pay for touching 1 MiB
    std::int64_t bufferStart = 0;   // file offset of buffer[0]
    std::size_t bufferLength = 0;
    std::int64_t position = 0; // ReadStat's logical position
    std::optional<ShortRead> shortRead;
    bool wholeBlocks = false;
};

} // namespace lumetra::helper
