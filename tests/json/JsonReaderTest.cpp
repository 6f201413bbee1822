/*
 * Holds JsonDocument::parse and JsonReader::read to nlohmann::ordered_json, which decides which
 * texts are accepted and which kind and value a number gets. Error kinds, positions and wording
 * are written out in tables instead, since the messages say more than a yes or no from the library
 * can confirm. JsonReader::read hands the root value to a callback and returns a failure or
 * nothing, and the last test shows that the callback runs even when a later part of the text is
 * refused.
 */
#include "json/JsonReader.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json/JsonDocument.h"

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// Gives `depth` opening brackets and as many closing ones, so nested(2) is "[[]]", a valid text
// exactly `depth` levels deep. The depth must not be negative, because the cast to size_t would
// turn it into a huge length.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Whether the document library, which read the files until now, takes the text.
bool libraryAccepts(const std::string& text) {
    // Json::exception is the base of the library's parse and range errors, so a number that
    // overflows counts as refused just as bad syntax does.
    try {
        return !Json::parse(text).is_discarded();
    } catch (const Json::exception&) {
        return false;
    }
}

// Numbers keep the kind and value the files were always read with: integers within 64 bits as
// integers, everything else as the nearest double; too small is zero, too large fails.
TEST(JsonReaderTest, NumbersReadAsTheFilesAlwaysReadThem) {
    // Many literals sit on either side of a limit. 9223372036854775807 is the largest signed
    // 64-bit integer and the next one fits only unsigned; 18446744073709551615 is the largest
    // unsigned one, and 18446744073709551616 has to become a double, as does -9223372036854775809.
    const std::vector<std::string> literals = {
        "0",
        "-0",
        "1",
        "-1",
        "9223372036854775807",
        "-9223372036854775808",
        "9223372036854775808",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775809",
        "123456789012345678901234",
        "12345678901234567890123.5",
        "1.5",
        "-2.25",
        "1e2",
        "1E+2",
        "2e-3",
        "-0.0",
        "0.1",
        "1e21",
        "1e-400",
        "-1e-400",
        "4.9406564584124654e-324",
        "2.2250738585072014e-308",
        "1.7976931348623157e308",
        "3.141592653589793238462643383279",
        "0.30000000000000004",
        "100000000000000000000.0",
    };
    for (const std::string& literal : literals) {
        SCOPED_TRACE(literal);
        const std::string text = "[" + literal + "]";
        const auto ours = JsonDocument::parse(text);
        ASSERT_TRUE(ours.document) << ours.message;
        const Json expected = Json::parse(text);
        const Json& value = (*ours.document)[0];
        // The kind is compared on its own because the library's equality converts between numbers:
        // an integer 1 equals a real 1.0.
        EXPECT_EQ(value.type(), expected[0].type());
        EXPECT_EQ(value, expected[0]);
        // Equality cannot tell -0.0 from 0.0, so the sign is checked separately. It matters for
        // "-0.0" and for "-1e-400", which underflows to a negative zero.
        if (value.is_number_float()) {
            EXPECT_EQ(std::signbit(value.get<double>()), std::signbit(expected[0].get<double>()));
        }
    }
    // 2e308 is just above the largest double, about 1.798e308. The last literal is a 1 with 400
    // zeros, which shows that plain digits without an exponent overflow in the same way.
    for (const std::string& literal :
         std::vector<std::string>{"1e400", "-1e400", "2e308", "1" + std::string(400, '0')}) {
        const auto ours = JsonDocument::parse("[" + literal + "]");
        EXPECT_EQ(ours.error, JsonParseError::numberOutOfRange) << literal;
        EXPECT_EQ(ours.message, "number overflow parsing '" + literal + "'");
    }
}

TEST(JsonReaderTest, RefusesWhatIsNotJsonAndTakesWhatIs) {
    const struct {
        std::string text;
        std::optional<JsonParseError> error;  // none: taken
    } cases[] = {
        {"", JsonParseError::syntax},
        {"  \n ", JsonParseError::syntax},
        {"{", JsonParseError::syntax},
        {R"({"a": [1, 2)", JsonParseError::syntax},
        {R"({"a": "cut)", JsonParseError::syntax},
        {"[1,]", JsonParseError::syntax},
        {"[1 2]", JsonParseError::syntax},
        {"{'a': 1}", JsonParseError::syntax},
        {R"({"a" 1})", JsonParseError::syntax},
        {R"({"a": })", JsonParseError::syntax},
        {"[01]", JsonParseError::syntax},
        {"[1.]", JsonParseError::syntax},
        {"[.5]", JsonParseError::syntax},
        {"[+1]", JsonParseError::syntax},
        {"[-]", JsonParseError::syntax},
        {"[1e]", JsonParseError::syntax},
        {"[1x]", JsonParseError::syntax},
        {"[tru]", JsonParseError::syntax},
        {"[nul]", JsonParseError::syntax},
        {"[True]", JsonParseError::syntax},
        {"[NaN]", JsonParseError::syntax},
        {"{} {}", JsonParseError::syntax},
        {"{} x", JsonParseError::syntax},
        {"1 2", JsonParseError::syntax},
        {"\"a\" x", JsonParseError::syntax},
        {R"(["\ud800"])", JsonParseError::syntax},
        {R"(["\x"])", JsonParseError::syntax},
        {"[\"a\nb\"]", JsonParseError::syntax},
        {nested(JsonReader::kMaxDepth + 1), JsonParseError::tooDeep},
        // Cut short: refused as such before its depth is looked at.
        {std::string(100000, '['), JsonParseError::syntax},
        {"[\"\xFF\"]", JsonParseError::notUtf8},
        {"[\"\xC0\xAF\"]", JsonParseError::notUtf8},
        {"[\"\xED\xA0\x80\"]", JsonParseError::notUtf8},
        {"[\"\xE2\x82\"]", JsonParseError::notUtf8},
        {"[1]\xE2", JsonParseError::notUtf8},
        {nested(JsonReader::kMaxDepth), std::nullopt},
        {"  {}  \n", std::nullopt},
        {"\xEF\xBB\xBF{}", std::nullopt},
        {"[]", std::nullopt},
        {"\"x\"", std::nullopt},
        {" 12 ", std::nullopt},
        {"null", std::nullopt},
        {R"({"a": "[[{{\"]]", "b": [true, false, null, {}]})", std::nullopt},
        {R"(["\u00e9\ud83c\udfa8\n"])", std::nullopt},
    };
    for (const auto& c : cases) {
        // The trace is cut to 40 bytes because one case is 100000 brackets long.
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto ours = JsonDocument::parse(c.text);
        EXPECT_EQ(ours.error, c.error) << ours.message;
        // The depth limit belongs to this reader and not to the library, so the two would disagree
        // on a text that is too deep. The size condition also leaves out the 100000 brackets.
        if (c.error != JsonParseError::tooDeep && c.text.size() < 1000) {
            EXPECT_EQ(libraryAccepts(c.text), !c.error.has_value());
        }
        if (c.error) {
            EXPECT_FALSE(ours.message.empty());
        } else {
            EXPECT_EQ(*ours.document, Json::parse(c.text));
        }
    }
}

TEST(JsonReaderTest, FailuresAtTheEndNameWhereTheTextStops) {
    EXPECT_EQ(JsonDocument::parse("").message,
              "parse error at line 1, column 1: syntax error while parsing value - unexpected end "
              "of input");
    // The second line, "items": [ with its quotes, is 10 characters long, so the end of the text
    // is column 11.
    EXPECT_EQ(JsonDocument::parse("{\n\"items\": [").message,
              "parse error at line 2, column 11: syntax error while parsing value - unexpected "
              "end of input");
}

// A refused file's message reaches the presenter's status line and the log: it names the first
// fault where it stands, however late the parser noticed it.
TEST(JsonReaderTest, MalformedTextIsNamedAtItsFirstFault) {
    // The literal is split after \x01 because a hexadecimal escape takes in every hex digit that
    // follows, and the letter b is one.
    const std::string controlCharacter =
        "{\"toolbar_layout\":{\"dock\":\"a\x01"
        "b\"}}";
    // Guards the split above. With 33 bytes in all, 28 stand before the control character, which
    // puts it at column 29 as the first case expects.
    ASSERT_EQ(controlCharacter.size(), 33u);
    const struct {
        std::string text;
        std::string message;  // after "parse error at "
    } cases[] = {
        {controlCharacter, "line 1, column 29: control character U+0001 must be escaped"},
        {"[\"a\nb\"]", "line 1, column 4: control character U+000A must be escaped"},
        {"[\"a\\\tb\"]", "line 1, column 5: control character U+0009 must be escaped"},
        // Noticed by the parser only at the end, which is cut short.
        {"{\"a\": [1, 2],\n \"b\": \"x\x1Fy\", \"c\": [",
         "line 2, column 9: control character U+001F must be escaped"},
        {"{} x", "line 1, column 4: unexpected content after the value"},
        {"[1]\n\n  ]", "line 3, column 3: unexpected content after the value"},
        {R"(["\ud800"])",
         "line 1, column 3: surrogate U+D800 must be followed by a low surrogate (U+DC00 to "
         "U+DFFF)"},
        {R"(["ok", "\ud83c\u0041"])",
         "line 1, column 9: surrogate U+D83C must be followed by a low surrogate (U+DC00 to "
         "U+DFFF)"},
        {R"({"t": "\udfa8"})",
         "line 1, column 8: surrogate U+DFA8 must follow a high surrogate (U+D800 to U+DBFF)"},
        {R"(["\x"])", "line 1, column 3: invalid escape '\\x'"},
        {R"(["\u12"])", "line 1, column 3: \\u must be followed by four hexadecimal digits"},
        {"[1 2]", "line 1, column 4: unexpected '2', expected ',' or ']'"},
        {"[1,]", "line 1, column 4: unexpected ']', expected a value"},
        {"[\xC3\xA9]", "line 1, column 2: unexpected '\xC3\xA9', expected a value"},
        {"[\x01]", "line 1, column 2: unexpected U+0001, expected a value"},
        {"]", "line 1, column 1: unexpected ']', expected a value"},
        {"{'a': 1}", "line 1, column 2: unexpected \"'\", expected a member name in double quotes"},
        {R"({"a": 1,})",
         "line 1, column 9: unexpected '}', expected a member name in double quotes"},
        {R"({"a" 1})", "line 1, column 6: unexpected '1', expected ':'"},
        {R"({"a": 1 "b": 2})", "line 1, column 9: unexpected '\"', expected ',' or '}'"},
        {"[01]", "line 1, column 2: invalid number '01'"},
        {"[1.]", "line 1, column 2: invalid number '1.'"},
        {"[True]", "line 1, column 2: invalid literal 'True'"},
        {R"({"a": "cut)", "line 1, column 11: unexpected end of input"},
        {"{\n\"items\": [", "line 2, column 11: unexpected end of input"},
        {"", "line 1, column 1: unexpected end of input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The callback looks at nothing, so the fault has to be found by the reader's own pass
        // over the text.
        const auto failure = JsonReader::read(c.text, [](JsonValue&) {});
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->error, JsonParseError::syntax);
        const std::string prefix = "parse error at ";
        // Finds the first ": ", which ends the position. The table leaves out the fixed words that
        // stand between position and description, and the expected message puts them back there.
        // Later colons, as in "expected ':'", stay in the description.
        const std::size_t comma = c.message.find(": ");
        EXPECT_EQ(failure->message, prefix + c.message.substr(0, comma) +
                                        ": syntax error while parsing value - " +
                                        c.message.substr(comma + 2));
        // Both ways in must give the same message, whether or not a document is built.
        EXPECT_EQ(JsonDocument::parse(c.text).message, failure->message);
    }
}

// What the caller does not look at is checked all the same: a file is JSON or is refused.
TEST(JsonReaderTest, ValuesPassedOverAreStillChecked) {
    // In each text "a" is read by the callback while "b", which holds the fault if there is one,
    // is passed over.
    const struct {
        const char* text;
        std::optional<JsonParseError> error;
    } cases[] = {
        {R"({"a": 1, "b": [1, {"c": [true]}]})", std::nullopt},
        {R"({"a": 1, "b": [1, tru]})", JsonParseError::syntax},
        {R"({"a": 1, "b": {"c": 1e400}})", JsonParseError::numberOutOfRange},
        {R"({"a": 1, "b": "\ud800"})", JsonParseError::syntax},
        {R"({"a": 1, "b": [01]})", JsonParseError::syntax},
        // A text followed by ':' in a list is no member name, whatever bracket closes the list.
        {R"({"a": 1, "b": [null, "c": "x"}]})", JsonParseError::syntax},
        {R"({"a": 1, "b": ["c": 2}]})", JsonParseError::syntax},
    };
    for (const auto& c : cases) {
        std::optional<std::int64_t> a;
        // The callback takes "a" and returns without touching the value of any other member, so
        // checking the rest is left to the reader.
        const auto failure = JsonReader::read(c.text, [&a](JsonValue& root) {
            root.members([&a](std::string_view key, JsonValue& value) {
                if (key == "a") {
                    a = value.scalar().integer;
                }
            });
        });
        // Turns the failure into an optional error, so that a text read without failure compares
        // equal to std::nullopt.
        EXPECT_EQ(failure ? std::optional(failure->error) : std::nullopt, c.error) << c.text;
        // The value arrives even when the text is refused, since the fault in "b" comes after it.
        // What a callback has collected may therefore be used only once read has returned no
        // failure.
        EXPECT_EQ(a, 1) << c.text;
    }
    // The object itself is one level, so nested(kMaxDepth) inside it reaches kMaxDepth + 1. The
    // callback never enters the root, and the depth is still noticed.
    const std::string deep = R"({"a": 1, "b": )" + nested(JsonReader::kMaxDepth) + "}";
    const auto failure = JsonReader::read(deep, [](JsonValue&) {});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, JsonParseError::tooDeep);
}

}  // namespace
}  // namespace corvane
