/*
 * Holds JsonWriter to the text that nlohmann::ordered_json produces for the same value.
 * libraryText gives the expected text and streamed walks the value into a JsonWriter, so the
 * layout, number and escaping tests build a value and compare two strings. The other two tests
 * cover the writer's own behaviour: remembering that a real was not finite, and throwing
 * JsonWriteError for a text that is not valid UTF-8.
 */
#include "json/JsonWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json/JsonDocument.h"

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// The files were written by the document library's own writer; every text the streaming writer
// makes must be that writer's text byte for byte, so that no file changes by a save.
std::string libraryText(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

// Writes `value` through the streaming writer, walking it the way a codec would.
void writeValue(JsonWriter& out, const Json& value) {
    // Recurses once for each level of nesting. A key has to be written directly before its value,
    // and each begin is matched by its end after the last child.
    if (value.is_object()) {
        out.beginObject();
        for (const auto& [key, member] : value.items()) {
            out.key(key);
            writeValue(out, member);
        }
        out.endObject();
    } else if (value.is_array()) {
        out.beginArray();
        for (const Json& element : value) {
            writeValue(out, element);
        }
        out.endArray();
    } else if (value.is_string()) {
        out.text(value.get_ref<const std::string&>());
    } else if (value.is_boolean()) {
        out.boolean(value.get<bool>());
    } else if (value.is_number_unsigned()) {
        // Must be asked before is_number_integer, which the library answers with true for unsigned
        // numbers too. Taken as signed, the largest 64-bit value would come out as -1.
        out.unsignedInteger(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        out.integer(value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        out.real(value.get<double>());
    } else {
        out.null();
    }
}

std::string streamed(const Json& value) {
    JsonWriter out;
    writeValue(out, value);
    return out.take();
}

// Reals where formatting tends to go wrong: signed zero, the smallest and largest doubles, and
// powers of ten around which a short form changes from plain digits to an exponent.
// 9007199254740993.0 is 2^53 + 1, which no double holds, so it is stored as 9007199254740992.
const std::vector<double>& tableOfReals() {
    static const std::vector<double> reals = {
        0.0,
        -0.0,
        0.1,
        0.2,
        0.3,
        1.0 / 3.0,
        2.0 / 3.0,
        1.0,
        -1.0,
        2.5,
        100.0,
        123456789.125,
        1e15,
        1e16,
        1e17,
        1e20,
        1e21,
        1e22,
        1e-4,
        1e-5,
        1e-6,
        1e-7,
        1.5e-7,
        9007199254740993.0,
        4.35,
        0.85,
        3.14159265358979,
        299792458.0,
        5e-324,
        2.2250738585072014e-308,
        1.7976931348623157e308,
        -1.7976931348623157e308,
        4.9406564584124654e-324,
        1e23,
        8.41e21,
        5.960464477539063e-08,
        1234567.0,
        0.000123456789,
        -98765.4321e-10,
        6.02214076e23,
        1.0e100,
        9.999999999999999e22,
    };
    return reals;
}

TEST(JsonWriterTest, RealsAndIntegersAreWrittenAsTheFilesAlwaysHadThem) {
    Json reals = Json::array();
    for (const double real : tableOfReals()) {
        reals.push_back(real);
    }
    // Walk the digits of many reals of every magnitude, not only the hand-picked ones.
    std::uint64_t bits = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 20000; ++i) {
        // A xorshift step. The start value is fixed and not zero, so every run tests the same
        // reals and the sequence never gets stuck at zero.
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double real = 0;
        static_assert(sizeof real == sizeof bits);
        // Takes the 64 bits as a double. Copying the bytes is the well-defined way to do this;
        // reading through a cast pointer would break the aliasing rules.
        std::memcpy(&real, &bits, sizeof real);
        // Bit patterns with all exponent bits set are infinities or NaNs, which have no digits to
        // compare; they have a test of their own.
        if (std::isfinite(real)) {
            reals.push_back(real);
        }
        // Random bits rarely give everyday sizes, so each round also adds a real from 0 to 99.999
        // with at most three decimals: a remainder of 12345 becomes 12.345.
        reals.push_back(static_cast<double>(bits % 100000) / 1000.0);
    }
    // 4294967295 needs more than 31 bits, and -9007199254740993 would lose its last digit if it
    // passed through a double.
    const Json integers = {0,
                           -1,
                           42,
                           4294967295,
                           -9007199254740993LL,
                           std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max(),
                           std::numeric_limits<std::uint64_t>::max()};
    // The library makes an object of a list of pairs that each begin with a string, so this has
    // the two members "reals" and "integers".
    const Json value = {{"reals", reals}, {"integers", integers}};
    EXPECT_EQ(streamed(value), libraryText(value));
}

TEST(JsonWriterTest, TextsAreEscapedAndMendedAsTheFilesAlwaysHadThem) {
    std::string controls;
    // Appending one character at a time keeps the NUL, at which a C string would end.
    for (int c = 0; c < 0x20; ++c) {
        controls += static_cast<char>(c);
    }
    const std::vector<std::string> texts = {
        "",
        "plain",
        controls,
        "quote \" backslash \\ slash / delete \x7F",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA8 \xE4\xBD\xA0\xE5\xA5\xBD",  // é € 🎨 你好
        "\xEF\xBB\xBF"
        "bom and \xE2\x80\xA8 line separator",
        // Bad bytes: a lone continuation, bad leads, an overlong form, a surrogate, beyond
        // U+10FFFF, sequences cut short in the middle and at the end.
        "a\x80z",
        "\xC0\xAF",
        "\xC1\xBF",
        "\xF5\x80\x80\x80",
        "\xFF\xFE",
        "\xE0\x80\xAF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xE2\x82z",
        "\xF0\x9F\x8E",
        "end\xE2\x82",
        "\xC3",
        "ok\xC3\xA9\xC3(\xA9",
    };
    Json value = Json::object();
    Json list = Json::array();
    for (const std::string& text : texts) {
        list.push_back(text);
    }
    value["texts"] = list;
    // Member names go through the same escaping and mending as texts, so one needs escapes and the
    // next holds a bad byte.
    value["key \"with\"\n escapes \xC3\xA9"] = "k";
    value["key bad \xFF"] = "k";
    EXPECT_EQ(streamed(value), libraryText(value));
}

TEST(JsonWriterTest, NestingAndEmptyContainersLayOutAsTheFilesAlwaysHadThem) {
    const Json value = Json::parse(R"({
        "empty object": {}, "empty array": [], "null": null, "true": true, "false": false,
        "deep": [[[{}]], [[]], {"a": {"b": [1, {"c": []}]}}],
        "list of objects": [{"x": 1.0, "y": 2.5}, {}]})");
    EXPECT_EQ(streamed(value), libraryText(value));
    // A value at the root has no container around it, so no indentation, comma or line break may
    // be added.
    for (const Json& scalar : {Json(1), Json("t"), Json(nullptr), Json::object(), Json::array()}) {
        EXPECT_EQ(streamed(scalar), libraryText(scalar));
    }
}

TEST(JsonWriterTest, ARealThatIsNotFiniteIsWrittenAsNullAndRemembered) {
    for (const double real :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        JsonWriter out;
        out.beginArray();
        out.real(1.0);
        // The flag must still be down after a finite real, which ties it to the value written
        // next.
        EXPECT_FALSE(out.wroteNonFiniteReal());
        out.real(real);
        out.endArray();
        EXPECT_TRUE(out.wroteNonFiniteReal());
        // The null takes the place of the real, so the array keeps its length and stays valid
        // JSON.
        EXPECT_EQ(out.output(), "[\n  1.0,\n  null\n]");
    }
}

// Refusing names the byte as the library's strict writer did, which the settings store's
// message carries.
TEST(JsonWriterTest, RefusingABadTextNamesTheByteAsBefore) {
    // A sequence cut off by the end, a byte that can never occur, a sequence broken by another
    // character, and an encoded surrogate after good text.
    for (const std::string text : {"left\xC3", "a\xFFz", "\xE2\x82z", "ok\xED\xA0\x80"}) {
        SCOPED_TRACE(text);
        std::string expected;
        try {
            (void)Json(text).dump(2, ' ', false, Json::error_handler_t::strict);
        } catch (const Json::exception& error) {
            // The expected wording comes from the library's strict writer at run time, passed
            // through plainMessage.
            expected = JsonDocument::plainMessage(error.what());
        }
        ASSERT_FALSE(expected.empty());
        JsonWriter out(JsonWriter::InvalidText::refuse);
        // EXPECT_THROW checks only the type and swallows the exception, so the inner block
        // compares the message first and throws again.
        EXPECT_THROW(
            {
                try {
                    out.text(text);
                } catch (const JsonWriteError& error) {
                    EXPECT_EQ(error.what(), expected);
                    throw;
                }
            },
            JsonWriteError);
    }
}

}  // namespace
}  // namespace corvane
