// Linked into the reader program itself, never into a library: the program's own iconv is the
// one ReadStat's calls bind to, and the C library's comes next in the lookup order.
#include "reader/LenientConversion.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <iconv.h>

namespace {

// A process-wide count, because the C interface this replaces has nowhere else to keep it.
std::atomic<std::uint64_t> replacedBytes{0};

using IconvFunction = std::size_t (*)(iconv_t, char**, std::size_t*, char**, std::size_t*);

constexpr char replacementCharacter[] = "\xEF\xBF\xBD";

} // namespace

// Every caller in the reader converts to UTF-8 (ReadStat's output encoding), so U+FFFD is
// written as its UTF-8 bytes.
extern "C" std::size_t iconv(iconv_t converter, char** input, std::size_t* inputLeft, char** output,
                             std::size_t* outputLeft) {
    static const auto convert = reinterpret_cast<IconvFunction>(::dlsym(RTLD_NEXT, "iconv"));
    if (convert == nullptr) {
        errno = EBADF;
        return static_cast<std::size_t>(-1);
    }
    for (;;) {
        const std::size_t result = convert(converter, input, inputLeft, output, outputLeft);
        if (result != static_cast<std::size_t>(-1) || errno != EILSEQ || input == nullptr ||
            *input == nullptr || inputLeft == nullptr || *inputLeft == 0 || output == nullptr ||
            outputLeft == nullptr) {
            return result;
        }
        if (*outputLeft < sizeof replacementCharacter - 1) {
            errno = E2BIG;
            return static_cast<std::size_t>(-1);
        }
        std::memcpy(*output, replacementCharacter, sizeof replacementCharacter - 1);
        *output += sizeof replacementCharacter - 1;
        *outputLeft -= sizeof replacementCharacter - 1;
        ++*input;
        --*inputLeft;
        replacedBytes.fetch_add(1, std::memory_order_relaxed);
    }
}

namespace lumetra::reader {

std::uint64_t lenientConversionReplacements() {
    return replacedBytes.load(std::memory_order_relaxed);
}

} // namespace lumetra::reader
