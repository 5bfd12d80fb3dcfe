/*
 * Unwraps simdjson elements for tests: a value of the wrong type is recorded as a failed
 * expectation, and the call still returns, so the test goes on.
 */
#pragma once

#include <gtest/gtest.h>
#include <simdjson.h>
#include <string_view>

namespace lumetra::testing {

// simdjson values bound to names first: a range-for over a temporary simdjson result dangles.

inline simdjson::dom::array arrayOf(simdjson::dom::element element) {
    simdjson::dom::array array;
    EXPECT_EQ(element.get_array().get(array), simdjson::SUCCESS);
    return array;
}

inline simdjson::dom::object objectOf(simdjson::dom::element element) {
    simdjson::dom::object object;
    EXPECT_EQ(element.get_object().get(object), simdjson::SUCCESS);
    return object;
}

// The view points into the parser's document and must not outlive it or the parser's next parse.
inline std::string_view stringOf(simdjson::dom::element element) {
    std::string_view text;
    EXPECT_EQ(element.get_string().get(text), simdjson::SUCCESS);
    return text;
}

inline std::string_view stringOf(simdjson::simdjson_result<simdjson::dom::element> element) {
    return stringOf(element.value());
}

} // namespace lumetra::testing
