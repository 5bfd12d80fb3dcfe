/*
 * Collects text in memory and passes it on in batches to a file, an open descriptor or a callback.
 * The constructor fixes the target; flush and close then choose by whether a callback is set.
 * Callers must close the sink to deliver the last batch.
 */
#include "LumetraCore/export/TextSink.h"

#include "OrvoKit/OrvoError.h"
#include "OrvoKit/SystemError.h"

#include <fcntl.h>

namespace lumetra {

TextSink::TextSink(const std::filesystem::path& path, std::string_view preamble)
    : pendingBytes(2 * flushThreshold) {
    handle = orvo::FileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!handle.isOpen()) {
        orvo::throwSystemError("Cannot create the export\u2019s working copy", kind);
    }
    pendingBytes.append(preamble);
}

// Kind file, unlike the default workingCopy, keeps a failed write here from being reported as
// trouble with the temporary folder.
TextSink::TextSink(orvo::FileHandle output, std::string_view preamble, std::string whatFailed)
    : whatFailed(std::move(whatFailed)), kind(orvo::FailureKind::file), handle(std::move(output)),
      pendingBytes(2 * flushThreshold) {
    pendingBytes.append(preamble);
}

TextSink::TextSink(std::function<void(std::string_view)> consume)
    : consume(std::move(consume)), pendingBytes(2 * flushThreshold) {}

void TextSink::flush() {
    if (pendingBytes.empty()) {
        return;
    }
    if (consume) {
        consume(std::string_view(pendingBytes.data(), pendingBytes.size()));
        // Cleared only after the callback returns, so the text is kept if it throws.
        pendingBytes.clear();
        return;
    }
    if (int error =
            handle.writeAll(std::as_bytes(std::span(pendingBytes.data(), pendingBytes.size())))) {
        throw orvo::SystemError(std::error_code(error, std::generic_category()), whatFailed, {},
                                kind);
    }
    pendingBytes.clear();
}

void TextSink::close() {
    flush();
    if (consume) {
        return;
    }
    // Closing can itself report a write error, so its result is checked too.
    if (int error = handle.close()) {
        throw orvo::SystemError(std::error_code(error, std::generic_category()), whatFailed, {},
                                kind);
    }
}

} // namespace lumetra
