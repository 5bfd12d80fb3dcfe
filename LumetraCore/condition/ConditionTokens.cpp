/*
 * Cuts a condition into tokens from left to right, one pass, and closes the list with an end
 * token. Each round of the loop looks at the byte at the current position and tries spaces, quoted
 * texts, numbers, words and signs in that order, then moves on through advance, which keeps the
 * byte position and the character column in step. Different spellings of a comparison come out as
 * one sign, so the parser sees a single form. A character that fits nowhere, an unclosed quote or
 * a malformed number throws a ConditionError with its column.
 */
#include "LumetraCore/condition/ConditionTokens.h"

#include "LumetraCore/condition/ConditionError.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lumetra {

namespace {

// Bytes from 0x80 up are parts of UTF-8 characters, so names with accented or non-Latin letters
// are accepted without decoding them.
bool startsName(unsigned char c) {
    return std::isalpha(c) || c == '_' || c == '@' || c >= 0x80;
}

// Wider than the first character's set: digits, dots, "$" and "#" may follow but not lead, so
// "q1.a" is one name while "1a" starts as a number.
bool continuesName(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '.' || c == '@' || c == '$' || c == '#' || c >= 0x80;
}

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The text of one character at byte `at`, for a sentence about it.
std::string characterAt(std::string_view text, std::size_t at) {
    // Takes in the continuation bytes, those of the form 10xxxxxx, so that a sentence does not
    // quote half a character.
    std::size_t length = 1;
    while (at + length < text.size() &&
           (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) {
        ++length;
    }
    return std::string(text.substr(at, length));
}

} // namespace

std::vector<ConditionToken> conditionTokens(std::string_view condition) {
    std::vector<ConditionToken> tokens;
    std::size_t at = 0;
    std::size_t column = 1;
    // Columns count characters: every byte but a UTF-8 continuation byte starts one.
    const auto advance = [&](std::size_t bytes) {
        for (std::size_t i = 0; i < bytes && at < condition.size(); ++i, ++at) {
            if ((static_cast<unsigned char>(condition[at]) & 0xC0) != 0x80) {
                ++column;
            }
        }
    };
    // The token's text may be a normalised sign while typed keeps the characters as written. Both
    // typed and column are taken at the current position, which is why advance comes last.
    const auto add = [&](ConditionToken::Kind kind, std::string text, std::size_t bytes) {
        ConditionToken token;
        token.kind = kind;
        token.text = std::move(text);
        token.typed = std::string(condition.substr(at, bytes));
        token.column = column;
        tokens.push_back(std::move(token));
        advance(bytes);
    };
    while (at < condition.size()) {
        const auto c = static_cast<unsigned char>(condition[at]);
        const std::string_view rest = condition.substr(at);
        if (std::isspace(c)) {
            advance(1);
            continue;
        }
        // Typographic quotes, as a text pasted from a document has them, quote as well.
        const std::string_view curlyOpen = rest.starts_with("\u201C")   ? "\u201C"
                                           : rest.starts_with("\u2018") ? "\u2018"
                                                                        : "";
        // Tested before names, because the first byte of a typographic quote is above 0x80 and
        // would otherwise start a name.
        if (c == '"' || c == '\'' || !curlyOpen.empty()) {
            const std::string_view opening = curlyOpen.empty() ? rest.substr(0, 1) : curlyOpen;
            const std::string_view closing = curlyOpen == "\u201C"   ? "\u201D"
                                             : curlyOpen == "\u2018" ? "\u2019"
                                                                     : opening;
            ConditionToken token;
            token.kind = ConditionToken::Kind::text;
            token.column = column;
            std::size_t end = opening.size();
            bool closed = false;
            while (end < rest.size()) {
                if (rest.substr(end).starts_with(closing)) {
                    // Looks past the closing quote for a second one: "say ""hi""" gives say "hi".
                    // The rule holds for whichever quote closes this text, so a single quote
                    // between double ones is plain text.
                    if (rest.substr(end + closing.size()).starts_with(closing)) {
                        token.text += closing; // a doubled quote is one
                        end += 2 * closing.size();
                        continue;
                    }
                    closed = true;
                    end += closing.size();
                    break;
                }
                token.text += rest[end];
                ++end;
            }
            if (!closed) {
                throw ConditionError("The text that starts at column " + std::to_string(column) +
                                         " has no closing quote.",
                                     column);
            }
            tokens.push_back(std::move(token));
            advance(end);
            continue;
        }
        if (std::isdigit(c) ||
            (c == '.' && rest.size() > 1 && std::isdigit(static_cast<unsigned char>(rest[1])))) {
            std::size_t end = 0;
            // Takes the longest run that could be a number, and a sign just after an e: "1e-3" is
            // one run, while "5-3" stops at the 5. Whether the run is well formed is decided
            // afterwards.
            while (end < rest.size() && (std::isdigit(static_cast<unsigned char>(rest[end])) ||
                                         rest[end] == '.' || rest[end] == 'e' || rest[end] == 'E' ||
                                         ((rest[end] == '+' || rest[end] == '-') && end > 0 &&
                                          (rest[end - 1] == 'e' || rest[end - 1] == 'E')))) {
                ++end;
            }
            ConditionToken token;
            token.kind = ConditionToken::Kind::number;
            token.text = std::string(rest.substr(0, end));
            token.column = column;
            const auto [stop, error] =
                std::from_chars(token.text.data(), token.text.data() + end, token.number);
            // The whole run has to be used up. In "1.2.3" the reading stops after 1.2, and in "2e"
            // after the 2, so both are refused, as is a number too large for a double.
            if (error != std::errc() || stop != token.text.data() + end) {
                throw ConditionError("\u201C" + token.text + "\u201D at column " +
                                         std::to_string(column) + " is not a number.",
                                     column);
            }
            tokens.push_back(std::move(token));
            advance(end);
            continue;
        }
        if (startsName(c)) {
            std::size_t end = 1;
            while (end < rest.size() && continuesName(static_cast<unsigned char>(rest[end]))) {
                ++end;
            }
            const std::string word(rest.substr(0, end));
            // The words for signs ignore case and are reserved, so a variable named "not" or "lt"
            // cannot be reached by its name.
            const std::string lower = lowered(word);
            using Kind = ConditionToken::Kind;
            if (lower == "and") {
                add(Kind::andSign, word, end);
            } else if (lower == "or") {
                add(Kind::orSign, word, end);
            } else if (lower == "not") {
                add(Kind::notSign, word, end);
            } else if (lower == "eq" || lower == "ne" || lower == "lt" || lower == "le" ||
                       lower == "gt" || lower == "ge") {
                static constexpr std::pair<std::string_view, std::string_view> signs[] = {
                    {"eq", "=="}, {"ne", "!="}, {"lt", "<"},
                    {"le", "<="}, {"gt", ">"},  {"ge", ">="}};
                // Finds its pair without fail, as the condition above lets in just these six
                // words. "GE" becomes ">=" in text and stays "GE" in typed, which the parser
                // quotes in its sentences.
                const auto* sign =
                    std::find_if(std::begin(signs), std::end(signs),
                                 [&](const auto& pair) { return pair.first == lower; });
                add(Kind::compare, std::string(sign->second), end);
                tokens.back().text = std::string(sign->second);
            } else {
                add(Kind::name, word, end);
            }
            continue;
        }
        using Kind = ConditionToken::Kind;
        const std::string_view two = rest.substr(0, 2);
        // Two-character signs come before single ones; otherwise "<=" would split into "<" and
        // "=", and "~=" would begin with a "not".
        if (two == "==" || two == "!=" || two == "~=" || two == "<>" || two == "<=" ||
            two == ">=") {
            const std::string sign = two == "~=" || two == "<>" ? "!=" : std::string(two);
            add(Kind::compare, sign, 2);
            continue;
        }
        // Each case continues the outer loop with the next token; leaving the switch means that no
        // sign matched.
        switch (c) {
        case '=':
            add(Kind::compare, "==", 1);
            continue;
        case '<':
        case '>':
            add(Kind::compare, std::string(1, static_cast<char>(c)), 1);
            continue;
        case '&':
            add(Kind::andSign, "&", two == "&&" ? 2 : 1);
            continue;
        case '|':
            add(Kind::orSign, "|", two == "||" ? 2 : 1);
            continue;
        case '!':
        case '~':
            add(Kind::notSign, std::string(1, static_cast<char>(c)), 1);
            continue;
        case '(':
            add(Kind::open, "(", 1);
            continue;
        case ')':
            add(Kind::close, ")", 1);
            continue;
        case ',':
            add(Kind::comma, ",", 1);
            continue;
        case '-':
            add(Kind::minus, "-", 1);
            continue;
        default:
            break;
        }
        throw ConditionError("Unexpected \u201C" + characterAt(condition, at) +
                                 "\u201D at column " + std::to_string(column) + ".",
                             column);
    }
    // Its column is one past the last character, so "age >" reports the missing value at column 6.
    // The parser relies on this last token to look ahead without checking bounds.
    ConditionToken end;
    end.column = column;
    tokens.push_back(end);
    return tokens;
}

} // namespace lumetra
