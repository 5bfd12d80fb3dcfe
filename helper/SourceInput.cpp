/*
 * Serves ReadStat's input callbacks from one descriptor and a block buffer. install() registers
 * the handlers with the object itself as their context; seek() then only moves the logical
 * position, and read() fills the buffer around it when the bytes wanted are not there, patches the
 * rewrites in and copies out. Positions from a .zsav's dataStart() on are served by the inflated
 * source instead. The descriptor's own offset plays no part, since each fill names the place it
 * reads.
 */
#include "helper/SourceInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::helper {

namespace {

constexpr std::size_t blockSize = 1 << 20;

// The context is the pointer install() registered, so the object must not be moved while a parser
// uses it.
SourceInput& inputOf(void* context) {
    return *static_cast<SourceInput*>(context);
}

} // namespace

SourceInput::SourceInput(int descriptor, std::vector<KeyRewrite> rewrites,
                         std::unique_ptr<InflatedSavSource> inflated)
    : descriptor(descriptor), rewrites(std::move(rewrites)), inflated(std::move(inflated)),
      buffer(std::make_unique_for_overwrite<char[]>(blockSize)) {}

// Runs after each fill, as a fresh block holds the file's own bytes. The rewrites must be sorted
// by offset for the search. One that starts two bytes before the end of a block has those two
// patched there, and any others when the block that holds them is filled.
void SourceInput::applyRewrites() {
    const auto start = static_cast<std::uint64_t>(bufferStart);
    const std::uint64_t end = start + bufferLength;
    // The rewrites lie in file order: only those that reach into this block are touched.
    auto first = std::lower_bound(rewrites.begin(), rewrites.end(), start,
                                  [](const KeyRewrite& rewrite, std::uint64_t at) {
                                      return rewrite.offset + sizeof rewrite.bytes <= at;
                                  });
    for (auto rewrite = first; rewrite != rewrites.end() && rewrite->offset < end; ++rewrite) {
        for (std::uint64_t i = 0; i < sizeof rewrite->bytes; ++i) {
            const std::uint64_t at = rewrite->offset + i;
            if (at >= start && at < end) {
                buffer[at - start] = static_cast<char>(rewrite->bytes[i]);
            }
        }
    }
}

void SourceInput::install(readstat_parser_t* parser) {
    readstat_set_open_handler(parser, &SourceInput::open);
    readstat_set_close_handler(parser, &SourceInput::close);
    readstat_set_seek_handler(parser, &SourceInput::seek);
    readstat_set_read_handler(parser, &SourceInput::read);
    readstat_set_update_handler(parser, &SourceInput::update);
    readstat_set_io_ctx(parser, this);
}

int SourceInput::open(const char*, void* context) {
    SourceInput& input = inputOf(context);
    input.position = 0;
    input.bufferLength = 0;
    return input.descriptor;
}

int SourceInput::close(void*) {
    return 0; // the descriptor belongs to whoever handed it over
}

readstat_off_t SourceInput::seek(readstat_off_t offset, readstat_io_flags_t whence, void* context) {
    SourceInput& input = inputOf(context);
    std::int64_t base = 0;
    if (whence == READSTAT_SEEK_CUR) {
        base = input.position;
    } else if (whence == READSTAT_SEEK_END && input.inflated) {
        // A .zsav ends where the .sav it is presented as would, not where the compressed file
        // does.
        base = static_cast<std::int64_t>(input.inflated->presentedSize());
    } else if (whence == READSTAT_SEEK_END) {
        struct stat status {};
        if (::fstat(input.descriptor, &status) != 0) {
            return -1;
        }
        base = status.st_size;
    }
    std::int64_t target = base + offset;
    // A refused seek leaves the position as it was; one past the end is accepted.
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    input.position = target;
    return static_cast<readstat_off_t>(target);
}

ssize_t SourceInput::read(void* destination, size_t count, void* context) {
    SourceInput& input = inputOf(context);
    auto* out = static_cast<char*>(destination);
    std::size_t delivered = 0;
    // Past its dictionary, a .zsav is read from the inflated blocks.
    const std::int64_t fileEnd = input.inflated
                                     ? static_cast<std::int64_t>(input.inflated->dataStart())
                                     : std::numeric_limits<std::int64_t>::max();
    while (delivered < count) {
        // Without an inflated source fileEnd is the largest 64-bit value, which no file position
        // reaches, so inflated is not null here.
        if (input.position >= fileEnd) {
            const ssize_t got = input.inflated->read(out + delivered, count - delivered,
                                                     static_cast<std::uint64_t>(input.position));
            if (got < 0) {
                // Bytes already copied are handed over first, and the next read starts at the
                // place that failed. This return passes by shortRead, which is for the file's end
                // only.
                return delivered > 0 ? static_cast<ssize_t>(delivered) : -1;
            }
            delivered += static_cast<std::size_t>(got);
            input.position += got;
            break;
        }
        std::int64_t inBuffer = input.position - input.bufferStart;
        if (inBuffer < 0 || inBuffer >= static_cast<std::int64_t>(input.bufferLength)) {
            // ReadStat walks a SAS data set's pages from the end backwards before it reads them
            // forwards: a read just before the block in hand gets the block that ends where it
            // ends, not another megabyte after it.
            std::int64_t start = input.position;
            const auto wanted = static_cast<std::int64_t>(std::min(count - delivered, blockSize));
            // With the block in hand at 10,000,000, a read of 4,096 bytes at 9,995,904 gets the
            // block from 8,951,424 to 10,000,000, which also holds the pages before it. A jump
            // much further back starts its block at the position itself.
            if (input.bufferLength > 0 && input.position < input.bufferStart &&
                input.position + wanted >
                    input.bufferStart - static_cast<std::int64_t>(blockSize)) {
                start = std::max<std::int64_t>(0, input.position + wanted -
                                                      static_cast<std::int64_t>(blockSize));
            }
            ssize_t filled;
            do {
                filled = ::pread(input.descriptor, input.buffer.get(), blockSize, start);
            } while (filled < 0 && errno == EINTR);
            if (filled < 0) {
                return delivered > 0 ? static_cast<ssize_t>(delivered) : -1;
            }
            input.bufferStart = start;
            input.bufferLength = static_cast<std::size_t>(filled);
            input.applyRewrites();
            inBuffer = input.position - input.bufferStart;
            if (inBuffer >= static_cast<std::int64_t>(input.bufferLength)) {
                break; // end of file
            }
        }
        // The buffer can reach past dataStart() into compressed bytes. With dataStart() at 5,000,
        // a read of 100 bytes at 4,950 takes 50 here and asks the inflated source for the other
        // 50.
        std::size_t available = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(input.bufferLength) - inBuffer, fileEnd - input.position));
        std::size_t taken = std::min(available, count - delivered);
        std::memcpy(out + delivered, input.buffer.get() + inBuffer, taken);
        delivered += taken;
        input.position += static_cast<std::int64_t>(taken);
    }
    if (delivered < count && input.wholeBlocks && delivered % 8 != 0) {
        // With 1,003 bytes found, 1,000 are handed over and the position steps back by 3, so that
        // it still matches what ReadStat received.
        const std::size_t partial = delivered % 8;
        delivered -= partial;
        input.position -= static_cast<std::int64_t>(partial);
    }
    if (delivered < count) {
        input.shortRead = ShortRead{count, delivered};
    }
    return static_cast<ssize_t>(delivered);
}

readstat_error_t SourceInput::update(long fileSize, readstat_progress_handler progress,
                                     void* userContext, void* context) {
    if (progress == nullptr || fileSize <= 0) {
        return READSTAT_OK;
    }
    const SourceInput& input = inputOf(context);
    // After a seek the position can lie past the end, hence the cap at 1.0 below.
    double fraction = static_cast<double>(input.position) / static_cast<double>(fileSize);
    return progress(std::min(fraction, 1.0), userContext) == READSTAT_HANDLER_OK
               ? READSTAT_OK
               : READSTAT_ERROR_USER_ABORT;
}

} // namespace lumetra::helper
