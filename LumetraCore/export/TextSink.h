#pragma once

#include "OrvoKit/ByteBuffer.h"
#include "OrvoKit/FileHandle.h"
#include "OrvoKit/OrvoError.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace lumetra {

// Buffered output to one new file: writes reach the file in batches of about 64 KiB.
// Nothing is written on destruction; a sink dropped without close() belongs to a failed export
// whose files are discarded anyway.
class TextSink {
public:
    static constexpr std::size_t flushThreshold = 65536;

    // Creates (or empties) an export's working copy and starts it with preamble; its failures
    // are the working copy's (SystemError of FailureKind::workingCopy).
    explicit TextSink(const std::filesystem::path& path, std::string_view preamble = {});
    // Output to a descriptor that is already open (standard output); failures to write it are
    // SystemErrors beginning with whatFailed.
    TextSink(orvo::FileHandle output, std::string_view preamble, std::string whatFailed);
    // Output handed to `consume` a buffer at a time (into an archive entry); its failures are
    // its own.
    explicit TextSink(std::function<void(std::string_view)> consume);
    TextSink(TextSink&&) noexcept = default;

    void write(std::string_view text) {
        pendingBytes.append(text);
        flushIfFull();
    }
    // For writers that build a whole line in place: append to pending(), then flushIfFull().
    orvo::ByteBuffer& pending() { return pendingBytes; }
    void flushIfFull() {
        if (pendingBytes.size() >= flushThreshold) {
            flush();
        }
    }

    // Writes the whole buffer in one write; on failure throws SystemError and keeps the buffer.
    void flush();
    // Flushes, then closes; throws SystemError if either fails.
    void close();

private:
    std::string whatFailed = "Cannot write the export\u2019s working copy";
    orvo::FailureKind kind = orvo::FailureKind::workingCopy;
    orvo::FileHandle handle;
    std::function<void(std::string_view)> consume;
    orvo::ByteBuffer pendingBytes;
};

} // namespace lumetra
