#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// One piece of a typed row condition.
struct ConditionToken {
    enum class Kind {
        number,  // 42, -1.5, 1e3
        text,    // "North" or 'North', quotes removed, a doubled quote kept as one
        name,    // a variable, a function or a word operator (and, or, not, eq…)
        compare, // = == != ~= <> < <= > >=, and the words eq ne lt le gt ge
        andSign, // & and the word and
        orSign,  // | and the word or
        notSign, // ! ~ and the word not
        open,    // (
        close,   // )
        comma,   // ,
        minus,   // - before a number
        end,     // after the last
    };
    Kind kind = Kind::end;
    std::string text;       // as typed (a text's content for Kind::text; "==" for "=" and "eq")
    std::string typed;      // an operator's characters as typed ("=", "eq"), for a sentence
    double number = 0;      // for Kind::number
    std::size_t column = 1; // where it starts, counted in characters from 1
};

// Splits a condition into tokens. Throws ConditionError for a text without its closing quote or
// a character that starts no token.
std::vector<ConditionToken> conditionTokens(std::string_view condition);

} // namespace lumetra
