/*
 * Checks variable names against the rules of the target format and turns those that break them
 * into names it accepts. A single check, whyNot(), serves both the public question of what is
 * wrong with a name and the renaming of a whole list; an empty answer means that the name is
 * valid. Renaming takes two passes over a shared set of taken names: valid names claim their
 * places first, then the others are fitted and numbered until they are unique. Uniqueness is
 * judged by a key that ignores case where the target does.
 */
#include "LumetraCore/convert/TargetNames.h"

#include "LumetraCore/model/TargetRules.h"
#include "OrvoKit/Utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <utf8proc.h>

namespace lumetra {

namespace {

// The units differ: Stata's limit counts characters and SPSS's counts bytes. SAS names are ASCII,
// so there the two are the same.
constexpr std::size_t stataNameCharacters = 32;
constexpr std::size_t spssNameBytes = 64;
constexpr std::size_t sasNameCharacters = 32;
constexpr std::size_t sasVersion5NameCharacters = 8;

// Whose rules a name follows: SAS's depend on the transport file's version.
using Rule = NameRule;

Rule ruleOf(StatisticalFormat format, int transportVersion) {
    return targetRules(format, transportVersion).names;
}

bool isSas(Rule rule) {
    return rule == Rule::sas5 || rule == Rule::sas8;
}

bool isLetter(utf8proc_int32_t codePoint) {
    if (codePoint < 0x80) {
        return std::isalpha(static_cast<int>(codePoint)) != 0;
    }
    // Beyond ASCII only the five letter categories count. A combining accent is a mark, not a
    // letter, so "e" followed by a separate accent is refused while the single character "é"
    // passes.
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

// ASCII digits only; the digits of other scripts are not accepted in names.
bool isDigit(utf8proc_int32_t codePoint) {
    return codePoint >= '0' && codePoint <= '9';
}

// With first set, the stricter rule for the opening character applies. fittedName() relies on
// being able to ask both questions about one character.
bool isNameCharacter(utf8proc_int32_t codePoint, bool first, Rule rule) {
    if (isSas(rule)) {
        // SAS names are ASCII only; version 5 files hold them in capitals.
        const bool letter = codePoint < 0x80 && std::isalpha(static_cast<int>(codePoint)) != 0 &&
                            (rule == Rule::sas8 || std::isupper(static_cast<int>(codePoint)));
        return letter || codePoint == '_' || (!first && isDigit(codePoint));
    }
    if (isLetter(codePoint)) {
        return true;
    }
    if (rule == Rule::stata) {
        return codePoint == '_' || (!first && isDigit(codePoint));
    }
    // Besides letters, SPSS lets only @ open a name here; digits and the other signs may follow
    // it.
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

// Stata's words are compared with their case, so "if" is reserved and "If" is not, while SAS and
// SPSS words match in either case. For Stata, "str" followed by digits alone is reserved as well:
// "str12" is, "str" and "str1a" are not.
bool isReserved(std::string_view name, Rule rule) {
    if (rule == Rule::stata) {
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
    if (isSas(rule)) {
        // The automatic variables and the lists of variables a DATA step names.
        static constexpr std::array<std::string_view, 5> words = {"_N_", "_ERROR_", "_ALL_",
                                                                  "_NUMERIC_", "_CHARACTER_"};
        return std::find(words.begin(), words.end(), upper(name)) != words.end();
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

// For SPSS the byte limit also serves as the character limit. A character takes at least one byte,
// so the byte limit is the one that decides.
std::size_t maxCharacters(Rule rule) {
    switch (rule) {
    case Rule::stata:
        return stataNameCharacters;
    case Rule::sas5:
        return sasVersion5NameCharacters;
    case Rule::sas8:
        return sasNameCharacters;
    case Rule::spss:
        break;
    }
    return spssNameBytes;
}

// A UTF-8 character takes at most 4 bytes, so Stata's 32 characters fit in 128 bytes and the byte
// limit does not cut a name before the character limit does.
std::size_t maxBytes(Rule rule) {
    return rule == Rule::stata ? stataNameCharacters * 4 : maxCharacters(rule);
}

// SPSS and SAS tell names apart without regard to case, SPSS one letter at a time (ß is not SS).
std::string uniquenessKey(std::string_view name, Rule rule) {
    // Case matters in Stata: "Age" and "age" have different keys and can stand side by side.
    if (rule == Rule::stata) {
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

// Makes a valid name out of any text: unfit characters become underscores, a bad start gets a
// letter in front, and the result is cut to length. For Stata, "2nd try" becomes "2nd_try" and
// then "v2nd_try". The result may still clash with another name, which targetNames() settles.
std::string fittedName(std::string_view name, Rule rule) {
    const std::string source = rule == Rule::sas5 ? upper(name) : std::string(name);
    std::string fitted;
    bool startsWell = false;
    orvo::forEachCodePoint(
        source, [&](utf8proc_int32_t codePoint, std::string_view sequence, bool wellFormed) {
            // Asked as for a later position, so that a leading digit is kept behind the added
            // letter instead of being replaced.
            const bool fits = wellFormed && isNameCharacter(codePoint, false, rule);
            // Each character adds at least one byte, so fitted is empty only at the first one.
            if (fitted.empty()) {
                startsWell = fits && isNameCharacter(codePoint, true, rule);
            }
            fitted += fits ? sequence : std::string_view("_");
            return true;
        });
    // An empty source also ends here and becomes the single letter, so back() below has a
    // character to look at.
    if (!startsWell) {
        fitted = std::string(rule == Rule::sas5 ? "V" : "v").append(fitted);
    }
    fitted = cutText(fitted, maxCharacters(rule), maxBytes(rule));
    // Checked after the cut, because the cut can leave a period at the end that was in the middle
    // before.
    if (rule == Rule::spss && fitted.back() == '.') {
        fitted.back() = '_';
    }
    // One place is freed for the underscore, so a reserved word of full length stays within the
    // limit. For Stata, "if" becomes "if_".
    if (isReserved(fitted, rule)) {
        fitted = cutText(fitted, maxCharacters(rule) - 1, maxBytes(rule) - 1) + "_";
    }
    return fitted;
}

std::string whyNotTheCharacters(std::string_view name, Rule rule) {
    bool valid = true;
    bool first = true;
    orvo::forEachCodePoint(name,
                           [&](utf8proc_int32_t codePoint, std::string_view, bool wellFormed) {
                               // Returning false at the first unfit character stops the walk, so
                               // valid keeps that verdict and is not overwritten by a later
                               // character.
                               valid = wellFormed && isNameCharacter(codePoint, first, rule);
                               first = false;
                               return valid;
                           });
    if (valid) {
        return {};
    }
    switch (rule) {
    case Rule::stata:
        return "Stata names are letters, digits and _, and do not start with a digit";
    case Rule::sas5:
        return "SAS transport files of version 5 keep names of capital letters A to Z, digits "
               "and _, not starting with a digit";
    case Rule::sas8:
        return "SAS names are letters A to Z, digits and _, and do not start with a digit";
    case Rule::spss:
        break;
    }
    return "SPSS names are letters, digits and . _ $ # @, and start with a letter or @";
}

// Gives the first reason found, as the end of a sentence for the user, so the order of the checks
// decides which one is told when several apply.
std::string whyNot(std::string_view name, Rule rule) {
    if (name.empty()) {
        return "a name cannot be empty";
    }
    // A SAS name of other characters is told so first: its length says too little.
    if (isSas(rule)) {
        if (std::string reason = whyNotTheCharacters(name, rule); !reason.empty()) {
            return reason;
        }
    }
    switch (rule) {
    case Rule::stata:
        if (characterCount(name) > stataNameCharacters) {
            return "Stata names are at most 32 characters long";
        }
        break;
    case Rule::sas5:
        // Bytes can stand for characters in both SAS cases, since the check above has already
        // turned away anything but ASCII.
        if (name.size() > sasVersion5NameCharacters) {
            return "SAS transport files of version 5 keep names of at most 8 characters";
        }
        break;
    case Rule::sas8:
        if (name.size() > sasNameCharacters) {
            return "SAS names are at most 32 characters long";
        }
        break;
    case Rule::spss:
        if (name.size() > spssNameBytes) {
            return "SPSS names are at most 64 bytes long";
        }
        break;
    }
    if (std::string reason = whyNotTheCharacters(name, rule); !reason.empty()) {
        return reason;
    }
    if (rule == Rule::spss && name.back() == '.') {
        return "SPSS names do not end with a period";
    }
    if (isReserved(name, rule)) {
        switch (rule) {
        case Rule::stata:
            return "it is a word of Stata\u2019s language";
        case Rule::spss:
            return "it is a word SPSS reserves";
        default:
            return "it is a name SAS gives its own variables";
        }
    }
    return {};
}

} // namespace

// Keeps the longest run of whole characters from the start that respects both limits. With 3
// characters and 2 bytes allowed, "aéb" gives "a": "é" would bring it to 3 bytes, and the walk
// stops there without trying "b".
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

std::string whyNotAName(std::string_view name, StatisticalFormat format, int transportVersion) {
    return whyNot(name, ruleOf(format, transportVersion));
}

// The result has one name for each input, in the same order, and no two of them share a uniqueness
// key.
std::vector<std::string> targetNames(const std::vector<std::string>& names,
                                     StatisticalFormat format, int transportVersion) {
    const Rule rule = ruleOf(format, transportVersion);
    std::vector<std::string> result(names.size());
    std::set<std::string> taken;
    // Valid names keep themselves first, so that a fitted name never pushes one aside.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Version 5 writes names in capitals: one that fits once in capitals keeps its place.
        const std::string name = rule == Rule::sas5 ? upper(names[i]) : names[i];
        // The validity test must come first, so that an invalid name does not claim a key. Of
        // names with equal keys the first wins: for SPSS, "Age" stays, and "age" is left for the
        // second pass, which makes it "age_2".
        if (whyNot(name, rule).empty() && taken.insert(uniquenessKey(name, rule)).second) {
            result[i] = name;
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // An empty entry marks a name without a place yet; a valid name cannot be empty.
        if (!result[i].empty()) {
            continue;
        }
        const std::string base = fittedName(names[i], rule);
        std::string candidate = base;
        // The insertion both tests and claims the key, so the loop ends with the candidate already
        // reserved.
        for (int number = 2; !taken.insert(uniquenessKey(candidate, rule)).second; ++number) {
            std::string suffix = "_";
            suffix += std::to_string(number);
            // Cut anew from base each time, so suffixes do not pile up and a longer number takes
            // more of the name. With 8 characters allowed, "LONGNAME" becomes "LONGNA_2", and at
            // number 10 "LONGN_10".
            candidate =
                cutText(base, maxCharacters(rule) - suffix.size(), maxBytes(rule) - suffix.size());
            candidate += suffix;
        }
        result[i] = candidate;
    }
    return result;
}

} // namespace lumetra
