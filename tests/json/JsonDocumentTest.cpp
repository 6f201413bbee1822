/*
 * Checks how JsonDocument treats numbers too large for a double and how it words parse failures.
 * By default such a number fails the parse with numberOutOfRange. With keepAsWritten its literal
 * survives parsing, is found again through numberBeyondDouble, and comes back from encode spelled
 * as before; the round trip passes the option to both parse and encode.
 */
#include "json/JsonDocument.h"

#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "json/LenientJsonReader.h"

namespace corvane {
namespace {

using Numbers = JsonDocument::NumbersBeyondDouble;

TEST(JsonDocumentTest, NumbersBeyondADoubleAreKeptAsWrittenOnlyWhenAsked) {
    // The in-range 1.5 and the quoted "1e400" are the counterexamples: neither may be reported as
    // a kept number.
    const std::string text = R"({"a": 1e400, "b": [-2.5E+999, 1.5, "1e400"], "c": {"d": 1E400}})";
    EXPECT_EQ(JsonDocument::parse(text).error, JsonDocument::ParseError::numberOutOfRange);

    const auto kept = JsonDocument::parse(text, JsonDocument::kMaxDepth, Numbers::keepAsWritten);
    ASSERT_TRUE(kept.document) << kept.message;
    const auto& document = *kept.document;
    EXPECT_EQ(JsonDocument::numberBeyondDouble(document["a"]), "1e400");
    EXPECT_EQ(JsonDocument::numberBeyondDouble(document["b"][0]), "-2.5E+999");
    EXPECT_EQ(JsonDocument::numberBeyondDouble(document["b"][1]), std::nullopt);
    EXPECT_EQ(document["b"][2], "1e400");
    EXPECT_EQ(JsonDocument::numberBeyondDouble(document["c"]["d"]), "1E400");

    // Readers see a real beyond range as an infinity, and no integer at all.
    EXPECT_EQ(kSettingsFileReader.real(document["b"][0]), -std::numeric_limits<double>::infinity());
    EXPECT_THROW(kSettingsFileReader.integer(document["a"]), UnreadableNumberError);

    // Written back, each literal is as it was, and reads again to the same document.
    const std::string written =
        JsonDocument::encode(document, JsonDocument::InvalidText::refuse, Numbers::keepAsWritten);
    // 1e400 and 1E400 are the same value, so finding each in its own spelling shows that the
    // literal was copied and not formatted anew. The comma after -2.5E+999 also pins where that
    // literal ends.
    EXPECT_NE(written.find(R"("a": 1e400)"), std::string::npos) << written;
    EXPECT_NE(written.find("-2.5E+999,"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("d": 1E400)"), std::string::npos) << written;
    const auto again =
        JsonDocument::parse(written, JsonDocument::kMaxDepth, Numbers::keepAsWritten);
    ASSERT_TRUE(again.document);
    EXPECT_EQ(*again.document, document);
}

// Kept literals are told apart by the reader itself, so no text of the file can pass for one.
TEST(JsonDocumentTest, ATextNextToAKeptNumberStaysAText) {
    for (const std::string text : {
             R"({"a": "\u0000corvane-number-0", "b": 1e400})",
             R"({"a": "1e400", "b": 1e400})",
         }) {
        const auto parsed =
            JsonDocument::parse(text, JsonDocument::kMaxDepth, Numbers::keepAsWritten);
        ASSERT_TRUE(parsed.document) << text;
        EXPECT_TRUE((*parsed.document)["a"].is_string()) << text;
        EXPECT_EQ(JsonDocument::numberBeyondDouble((*parsed.document)["a"]), std::nullopt);
        EXPECT_EQ(JsonDocument::numberBeyondDouble((*parsed.document)["b"]), "1e400");
    }
}

TEST(JsonDocumentTest, ParserMessagesComeWithoutTheLibrarysPrefix) {
    // Both kinds of failure are covered: three syntax errors and one number out of range.
    for (const char* text : {"", "{", R"({"a": 1e400})", "[1,]"}) {
        const auto parsed = JsonDocument::parse(text);
        ASSERT_FALSE(parsed.document) << text;
        EXPECT_FALSE(parsed.message.empty()) << text;
        EXPECT_EQ(parsed.message.find("[json.exception"), std::string::npos) << parsed.message;
    }
}

}  // namespace
}  // namespace corvane
