#include "LumetraCore/model/UnicodeText.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

TEST(UnicodeText, IllFormedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(utf8FromFile(nullptr), "");
    EXPECT_EQ(utf8FromFile("plain"), "plain");
    EXPECT_EQ(utf8FromFile("Zo\xC3\xAB"), "Zo\xC3\xAB");
    // A Windows-1252 "é" alone, a truncated sequence, and a lone continuation byte.
    EXPECT_EQ(utf8FromFile("caf\xE9!"), "caf\xEF\xBF\xBD!");
    EXPECT_EQ(utf8FromFile("\xE6\x97"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(utf8FromFile("a\x80z"), "a\xEF\xBF\xBDz");
}

TEST(UnicodeText, ComparesCanonicallyComposedForms) {
    const char* composed = "\xC3\xA9";    // é
    const char* decomposed = "e\xCC\x81"; // e + combining acute
    EXPECT_TRUE(canonicallyEqual(composed, decomposed));
    EXPECT_EQ(compareCanonically("NA", "NA"), 0);
    EXPECT_LT(compareCanonically("NA", "na"), 0);
    EXPECT_LT(compareCanonically("8", "8.5"), 0);
    EXPECT_GT(compareCanonically("9.000001", "9"), 0);
    // Code point order, not a locale's: "Z" sorts before "a", and "é" after "z".
    EXPECT_LT(compareCanonically("Z", "a"), 0);
    EXPECT_GT(compareCanonically(decomposed, "z"), 0);
}

} // namespace
} // namespace lumetra
