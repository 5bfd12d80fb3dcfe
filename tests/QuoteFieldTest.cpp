/*
 * Runs a table of fields through quoteField and compares the exact bytes that come back. A field
 * is wrapped in quotes when it holds the given separator, a quote, a carriage return or a line
 * feed; otherwise it must return unchanged.
 */
#include "OrvoKit/QuoteField.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

struct QuoteCase {
    const char* field;
    char separator;
    const char* quoted;

    // googletest finds this friend through the argument's type and uses it to name a failing case
    // by format and escaped field.
    friend void PrintTo(const QuoteCase& example, std::ostream* out) {
        *out << (example.separator == '\t' ? "tsv " : "csv ")
             << ::testing::PrintToString(example.field);
    }
};

class QuoteFieldTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteFieldTest, QuotesExactlyWhenNeeded) {
    EXPECT_EQ(quoteField(GetParam().field, GetParam().separator), GetParam().quoted);
}

// Inner quotes are doubled, so a lone quote becomes four. In the last case the first comma carries
// an accent and does not count; the bare comma at the end is what calls for quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteFieldTest,
    ::testing::Values(QuoteCase{"plain", ',', "plain"}, QuoteCase{"", ',', ""},
                      QuoteCase{"  padded  ", ',', "  padded  "}, QuoteCase{"a,b", ',', "\"a,b\""},
                      QuoteCase{"a,b", '\t', "a,b"}, QuoteCase{"a\tb", '\t', "\"a\tb\""},
                      QuoteCase{"a\tb", ',', "a\tb"},
                      QuoteCase{"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
                      QuoteCase{"\"", '\t', "\"\"\"\""},
                      QuoteCase{"line\nbreak", ',', "\"line\nbreak\""},
                      QuoteCase{"cr\rhere", '\t', "\"cr\rhere\""},
                      QuoteCase{"crlf\r\n", ',', "\"crlf\r\n\""}, QuoteCase{"-0", ',', "-0"},
                      QuoteCase{"Zo\xC3\xAB, \xE6\x97\xA5", ',', "\"Zo\xC3\xAB, \xE6\x97\xA5\""},
                      // A comma carrying a combining acute accent is another character.
                      QuoteCase{"a,\xCC\x81"
                                "b",
                                ',',
                                "a,\xCC\x81"
                                "b"},
                      QuoteCase{"\xC3\xA9,\xCC\x81,", ',', "\"\xC3\xA9,\xCC\x81,\""}));

} // namespace
} // namespace orvo
