// Linked into the helper program itself, never into a library: the program's own iconv is the
// one ReadStat's calls bind to, and the C library's comes next in the lookup order.
#include "helper/LenientConversion.h"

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

// Most files declare UTF-8, and ReadStat still converts each of their texts from UTF-8 to UTF-8
// through the C library, which decodes every character to UCS-4 and encodes it back: a tenth of
// the time of parsing a file of many short texts. Such a conversion gets this handle instead,
// and is a check and a copy.
int utf8IdentityTag;
const auto utf8Identity = reinterpret_cast<iconv_t>(&utf8IdentityTag);

bool namesUtf8(const char* name) {
    if (name == nullptr) {
        return false;
    }
    std::size_t at = 0;
    for (const char* expected = "utf"; *expected != 0; ++expected, ++at) {
        if ((name[at] | 0x20) != *expected) {
            return false;
        }
    }
    if (name[at] == '-') {
        ++at;
    }
    return name[at] == '8' && name[at + 1] == 0;
}

// The length of the well-formed UTF-8 sequence at the start of bytes (as the C library's
// decoder accepts them: no overlong forms, surrogates or code points past U+10FFFF), or 0.
std::size_t sequenceLength(const unsigned char* bytes, std::size_t available) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (available < length || bytes[1] < low || bytes[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

std::size_t copyUtf8(char** input, std::size_t* inputLeft, char** output, std::size_t* outputLeft) {
    if (input == nullptr || *input == nullptr || inputLeft == nullptr) {
        return 0; // a reset: this conversion keeps no state
    }
    while (*inputLeft > 0) {
        // Runs of ASCII, most of most texts, are copied at once.
        std::size_t ascii = 0;
        const std::size_t room = output != nullptr && outputLeft != nullptr ? *outputLeft : 0;
        while (ascii < *inputLeft && ascii < room &&
               static_cast<unsigned char>((*input)[ascii]) < 0x80) {
            ++ascii;
        }
        if (ascii > 0) {
            std::memcpy(*output, *input, ascii);
            *input += ascii;
            *inputLeft -= ascii;
            *output += ascii;
            *outputLeft -= ascii;
            continue;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(*input);
        const std::size_t length = sequenceLength(bytes, *inputLeft);
        const std::size_t written = length == 0 ? sizeof replacementCharacter - 1 : length;
        if (output == nullptr || outputLeft == nullptr || *outputLeft < written) {
            errno = E2BIG;
            return static_cast<std::size_t>(-1);
        }
        if (length == 0) {
            std::memcpy(*output, replacementCharacter, written);
            replacedBytes.fetch_add(1, std::memory_order_relaxed);
        } else {
            std::memcpy(*output, bytes, length);
        }
        const std::size_t consumed = length == 0 ? 1 : length;
        *input += consumed;
        *inputLeft -= consumed;
        *output += written;
        *outputLeft -= written;
    }
    return 0;
}

} // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
    using OpenFunction = iconv_t (*)(const char*, const char*);
    static const auto open = reinterpret_cast<OpenFunction>(::dlsym(RTLD_NEXT, "iconv_open"));
    if (namesUtf8(to) && namesUtf8(from)) {
        return utf8Identity;
    }
    if (open == nullptr) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return open(to, from);
}

extern "C" int iconv_close(iconv_t converter) {
    using CloseFunction = int (*)(iconv_t);
    static const auto close = reinterpret_cast<CloseFunction>(::dlsym(RTLD_NEXT, "iconv_close"));
    if (converter == utf8Identity) {
        return 0;
    }
    return close != nullptr ? close(converter) : -1;
}

// Every caller in the reader converts to UTF-8 (ReadStat's output encoding), so U+FFFD is
// written as its UTF-8 bytes.
extern "C" std::size_t iconv(iconv_t converter, char** input, std::size_t* inputLeft, char** output,
                             std::size_t* outputLeft) {
    static const auto convert = reinterpret_cast<IconvFunction>(::dlsym(RTLD_NEXT, "iconv"));
    if (converter == utf8Identity) {
        return copyUtf8(input, inputLeft, output, outputLeft);
    }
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

namespace lumetra::helper {

std::uint64_t lenientConversionReplacements() {
    return replacedBytes.load(std::memory_order_relaxed);
}

} // namespace lumetra::helper
