#include "LumetraCore/convert/TargetNames.h"

#include "OrvoKit/Utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <utf8proc.h>

namespace lumetra {

namespace {

constexpr std::size_t stataNameCharacters = 32;
constexpr std::size_t spssNameBytes = 64;

bool isStata(StatisticalFormat format) {
    return format == StatisticalFormat::dta;
}

bool isLetter(utf8proc_int32_t codePoint) {
    if (codePoint < 0x80) {
        return std::isalpha(static_cast<int>(codePoint)) != 0;
    }
    switch (utf8proc_category(codePoint)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
        return true;
    default:
        return false;
    }
}

bool isDigit(utf8proc_int32_t codePoint) {
    return codePoint >= '0' && codePoint <= '9';
}

bool isNameCharacter(utf8proc_int32_t codePoint, bool first, StatisticalFormat format) {
    if (isLetter(codePoint)) {
        return true;
    }
    if (isStata(format)) {
        return codePoint == '_' || (!first && isDigit(codePoint));
    }
    if (first) {
        return codePoint == '@';
    }
    return isDigit(codePoint) || codePoint == '.' || codePoint == '_' || codePoint == '$' ||
           codePoint == '#' || codePoint == '@';
}

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

bool isReserved(std::string_view name, StatisticalFormat format) {
    if (isStata(format)) {
        static constexpr std::array<std::string_view, 20> words = {
            "_all", "_b", "byte", "_coef", "_cons", "double", "float", "if",   "in",    "int",
            "long", "_n", "_N",   "_pi",   "_pred", "_rc",    "_skip", "strL", "using", "with"};
        if (std::find(words.begin(), words.end(), name) != words.end()) {
            return true;
        }
        // str1 … str2045 name storage types.
        return name.size() > 3 && name.starts_with("str") &&
               std::all_of(name.begin() + 3, name.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    }
    static constexpr std::array<std::string_view, 13> words = {
        "ALL", "AND", "BY", "EQ", "GE", "GT", "LE", "LT", "NE", "NOT", "OR", "TO", "WITH"};
    return std::find(words.begin(), words.end(), upper(name)) != words.end();
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    orvo::forEachCodePoint(text, [&](utf8proc_int32_t, std::string_view, bool) {
        ++count;
        return true;
    });
    return count;
}

std::size_t maxCharacters(StatisticalFormat format) {
    return isStata(format) ? stataNameCharacters : spssNameBytes;
}
std::size_t maxBytes(StatisticalFormat format) {
    return isStata(format) ? stataNameCharacters * 4 : spssNameBytes;
}

// SPSS tells names apart without regard to case, one letter at a time (ß is not SS).
std::string uniquenessKey(std::string_view name, StatisticalFormat format) {
    if (isStata(format)) {
        return std::string(name);
    }
    std::string key;
    orvo::forEachCodePoint(name, [&](utf8proc_int32_t codePoint, std::string_view, bool) {
        utf8proc_uint8_t bytes[4];
        const auto length = utf8proc_encode_char(utf8proc_tolower(codePoint), bytes);
        key.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
        return true;
    });
    return key;
}

std::string fittedName(std::string_view name, StatisticalFormat format) {
    std::string fitted;
    bool startsWell = false;
    orvo::forEachCodePoint(
        name, [&](utf8proc_int32_t codePoint, std::string_view sequence, bool wellFormed) {
            const bool fits = wellFormed && isNameCharacter(codePoint, false, format);
            if (fitted.empty()) {
                startsWell = fits && isNameCharacter(codePoint, true, format);
            }
            fitted += fits ? sequence : std::string_view("_");
            return true;
        });
    if (!startsWell) {
        fitted = std::string("v").append(fitted);
    }
    fitted = cutText(fitted, maxCharacters(format), maxBytes(format));
    if (!isStata(format) && fitted.back() == '.') {
        fitted.back() = '_';
    }
    if (isReserved(fitted, format)) {
        fitted = cutText(fitted, maxCharacters(format) - 1, maxBytes(format) - 1) + "_";
    }
    return fitted;
}

} // namespace

std::string cutText(std::string_view text, std::size_t maxCharacters, std::size_t maxBytes) {
    std::string cut;
    std::size_t characters = 0;
    orvo::forEachCodePoint(text, [&](utf8proc_int32_t, std::string_view sequence, bool) {
        if (characters == maxCharacters || cut.size() + sequence.size() > maxBytes) {
            return false;
        }
        cut += sequence;
        ++characters;
        return true;
    });
    return cut;
}

std::string whyNotAName(std::string_view name, StatisticalFormat format) {
    const bool stata = isStata(format);
    if (name.empty()) {
        return "a name cannot be empty";
    }
    if (stata ? characterCount(name) > stataNameCharacters : name.size() > spssNameBytes) {
        return stata ? "Stata names are at most 32 characters long"
                     : "SPSS names are at most 64 bytes long";
    }
    bool valid = true;
    bool first = true;
    orvo::forEachCodePoint(name,
                           [&](utf8proc_int32_t codePoint, std::string_view, bool wellFormed) {
                               valid = wellFormed && isNameCharacter(codePoint, first, format);
                               first = false;
                               return valid;
                           });
    if (!valid) {
        return stata ? "Stata names are letters, digits and _, and do not start with a digit"
                     : "SPSS names are letters, digits and . _ $ # @, and start with a letter "
                       "or @";
    }
    if (!stata && name.back() == '.') {
        return "SPSS names do not end with a period";
    }
    if (isReserved(name, format)) {
        return stata ? "it is a word of Stata\u2019s language" : "it is a word SPSS reserves";
    }
    return {};
}

std::vector<std::string> targetNames(const std::vector<std::string>& names,
                                     StatisticalFormat format) {
    std::vector<std::string> result(names.size());
    std::set<std::string> taken;
    // Valid names keep themselves first, so that a fitted name never pushes one aside.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (whyNotAName(names[i], format).empty() &&
            taken.insert(uniquenessKey(names[i], format)).second) {
            result[i] = names[i];
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!result[i].empty()) {
            continue;
        }
        const std::string base = fittedName(names[i], format);
        std::string candidate = base;
        for (int number = 2; !taken.insert(uniquenessKey(candidate, format)).second; ++number) {
            std::string suffix = "_";
            suffix += std::to_string(number);
            candidate = cutText(base, maxCharacters(format) - suffix.size(),
                                maxBytes(format) - suffix.size());
            candidate += suffix;
        }
        result[i] = candidate;
    }
    return result;
}

} // namespace lumetra
