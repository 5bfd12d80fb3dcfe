/*
 * Pins the JSON form of cells, variables and rows, and how the decoders treat input that differs
 * from it. Encoding is compared as exact text, so a change of key order or escaping fails here.
 * Decoding is checked by round trips and by malformed samples, which must raise JsonDecodingError.
 * Rows go through both SpoolRecordDecoder and decodeRowJson, which have to agree.
 */
#include "LumetraCore/model/CellJson.h"

#include "LumetraCore/model/JsonError.h"
#include "LumetraCore/model/JsonWriter.h"
#include "LumetraCore/spool/SpoolRecord.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace lumetra {
namespace {

TEST(CellJson, EncodesEachCase) {
    EXPECT_EQ(cellJson(Cell::number(2.5)), R"({"number":{"_0":2.5}})");
    EXPECT_EQ(cellJson(Cell::text("A")), R"({"text":{"_0":"A"}})");
    EXPECT_EQ(cellJson(Cell::missing(".a")), R"({"missing":{"_0":".a"}})");
}

TEST(CellJson, NumbersAndTextsRoundTripExactly) {
    // Values where a digit is easily lost: the smallest subnormal (5e-324), a float widened to
    // double, which is not the double 0.1, and whole numbers just below 2^53.
    for (double value : {0.0, -0.0, 1e-300, 0.1, static_cast<double>(0.1f), 8999999999999999.0,
                         9e15, 1e300, -1.25, 5e-324}) {
        Cell decoded = decodeCellJson(cellJson(Cell::number(value)));
        ASSERT_TRUE(decoded.isNumber());
        double back = *decoded.numberValue();
        // Compared by bytes because == holds 0.0 and -0.0 equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << value;
    }
    for (const char* text : {"", "quote \" back \\ slash /", "line\nbreak\r\n", "tab\tbell\x07",
                             "Zo\xC3\xAB \xE6\x97\xA5"}) {
        EXPECT_EQ(decodeCellJson(cellJson(Cell::text(text))), Cell::text(text));
    }
}

TEST(CellJson, EscapesControlCharactersQuotesAndSolidus) {
    std::string out;
    appendJsonString(out, "a\"b\\c/d\n\x01\xC3\xA9");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\/d\\n\\u0001\xC3\xA9\"");
}

TEST(CellJson, RefusesNonFiniteNumbers) {
    std::string out;
    // JSON has no notation for infinity or NaN, so the writer must throw rather than emit text
    // that no parser accepts.
    EXPECT_THROW(appendJsonNumber(out, std::numeric_limits<double>::infinity()), JsonEncodingError);
    EXPECT_THROW(appendJsonNumber(out, std::nan("")), JsonEncodingError);
}

struct DecodeCase {
    const char* json;
    // An empty string means that decoding must fail with JsonDecodingError, whatever its sentence;
    // other text must match exactly.
    const char* message; // nullptr: decodes

    // Lets GoogleTest show the JSON itself when a case fails.
    friend void PrintTo(const DecodeCase& example, std::ostream* out) { *out << example.json; }
};

class CellDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CellDecodeTest, DecodesOrFailsWithTheRightSentence) {
    const DecodeCase& example = GetParam();
    if (example.message == nullptr) {
        EXPECT_NO_THROW(decodeCellJson(example.json)) << example.json;
        return;
    }
    try {
        decodeCellJson(example.json);
        FAIL() << "decoded " << example.json;
    } catch (const JsonDecodingError& error) {
        if (std::strlen(example.message) > 0) {
            EXPECT_STREQ(error.what(), example.message) << example.json;
        }
    }
}

constexpr const char* keyCount = "Invalid number of keys found, expected one.";

// The key count covers known keys alone. "number" with "text" makes two, {} and {"other":…} make
// none, and all three fail with keyCount; "number" with "other" makes one and decodes. The
// remaining samples have a missing or wrongly typed "_0", an array in place of the object, or text
// that breaks off.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellDecodeTest,
    ::testing::Values(DecodeCase{R"({"number":{"_0":1},"text":{"_0":"A"}})", keyCount},
                      DecodeCase{R"({})", keyCount}, DecodeCase{R"({"other":{"_0":1}})", keyCount},
                      DecodeCase{R"({"number":{"_0":1},"other":true})", nullptr},
                      DecodeCase{R"({"text":{"_0":"A","extra":1}})", nullptr},
                      DecodeCase{R"({"number":{}})", ""},
                      DecodeCase{R"({"number":{"_0":"1"}})", ""},
                      DecodeCase{R"({"text":{"_0":1}})", ""}, DecodeCase{R"([1])", ""},
                      DecodeCase{R"({"number":)", ""}));

// The table above checks just that this input decodes; here the value is checked too.
TEST(CellJson, ExtraKeysAreIgnored) {
    EXPECT_EQ(decodeCellJson(R"({"number":{"_0":1},"other":true})"), Cell::number(1));
}

TEST(VariableJson, EncodesFieldsInOrderAndRoundTrips) {
    Variable variable{"q/1",
                      "Quality \"now\"",
                      "Float64",
                      "F8.2",
                      {{"1", "Low"}, {".a", "Refused"}},
                      {{Cell::number(8), Cell::number(9)}, {Cell::text("NA"), Cell::text("NA")}}};
    std::string json = variableJson(variable);
    // Labels come out as ".a" then "1", though the variable lists "1" first. Each range is written
    // as an array of two cells, low then high.
    EXPECT_EQ(json, R"({"name":"q\/1","label":"Quality \"now\"","kind":"Float64","format":"F8.2",)"
                    R"("labels":{".a":"Refused","1":"Low"},"ranges":[[{"number":{"_0":8}},)"
                    R"({"number":{"_0":9}}],[{"text":{"_0":"NA"}},{"text":{"_0":"NA"}}]]})");
    EXPECT_EQ(decodeVariableJson(json), variable);
}

// Three ways to be incomplete: no "ranges" at all, a number where "name" needs a string, and a
// range with one bound instead of two.
TEST(VariableJson, DecodingRequiresEveryField) {
    EXPECT_THROW(decodeVariableJson(R"({"name":"x","label":"","kind":"Float64","format":"",)"
                                    R"("labels":{}})"),
                 JsonDecodingError);
    EXPECT_THROW(decodeVariableJson(R"({"name":1,"label":"","kind":"Float64","format":"",)"
                                    R"("labels":{},"ranges":[]})"),
                 JsonDecodingError);
    EXPECT_THROW(decodeVariableJson(R"({"name":"x","label":"","kind":"Float64","format":"",)"
                                    R"("labels":{},"ranges":[[{"number":{"_0":1}}]]})"),
                 JsonDecodingError);
}

TEST(RowJson, RoundTripsARowThroughBothDecoders) {
    std::vector<Cell> row{Cell::number(1), Cell::text("A"), Cell::missing(".")};
    const std::string record = spoolRecord(row);
    // The record is a plain JSON array of cells in column order, which is why the general row
    // decoder can read it as well.
    EXPECT_EQ(record, R"([{"number":{"_0":1}},{"text":{"_0":"A"}},{"missing":{"_0":"."}}])");
    SpoolRecordDecoder decoder;
    EXPECT_EQ(decoder.decodeCells(record), row);
    EXPECT_EQ(decodeRowJson(record), row);
    EXPECT_EQ(decoder.decodeCells(spoolRecord({})), std::vector<Cell>{});
    EXPECT_EQ(decodeRowJson("[]"), std::vector<Cell>{});
}

TEST(RowJson, RecordsInAnotherValidLayoutDecodeThroughTheGeneralDecoder) {
    // Whitespace and reordered keys are valid JSON our writer never produces.
    SpoolRecordDecoder decoder;
    EXPECT_EQ(decoder.decodeCells(R"([ {"number": {"_0": 2.5}} , {"text":{"_0":"\u00e9"}} ])"),
              (std::vector<Cell>{Cell::number(2.5), Cell::text("\u00e9")}));
    // A cell of the wrong type must still be refused, not accepted as text.
    EXPECT_THROW(decoder.decodeCells(R"([{"number":{"_0":"x"}}])"), JsonDecodingError);
}

} // namespace
} // namespace lumetra
