/*
 * Checks how three readers, for settings, session and brush preset files, turn loosely typed JSON
 * values into integers, reals, texts and booleans. Each table row gives one value to all three and
 * lists their answers side by side, std::nullopt standing for no usable value. The last test
 * covers empty texts, booleans, missing members and lists.
 */
#include "json/LenientJsonReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane {
namespace {

using Json = LenientJsonReader::Json;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Where the files' rules differ, one value read by each; none is written as std::nullopt.
struct IntegerCase {
    // Names the row in a failure message, since the three checks of a row share the same source
    // lines for all cases.
    const char* label;
    Json value;
    std::optional<std::int64_t> settings, session, preset;
};

TEST(LenientJsonReaderTest, IntegersFollowEachFilesRules) {
    // Reals lose their fraction towards zero, so -2.9 gives -2. Numbers beyond 64 bits, such as
    // 1e19, are held at the nearest limit by the settings and preset readers and refused by the
    // session reader. Digits in a text are never held at a limit: 9223372036854775808 gives kMax
    // to two readers as a number and nothing to any as a text.
    const IntegerCase cases[] = {
        {"plain", 42, 42, 42, 42},
        {"real truncated", -2.9, -2, -2, -2},
        {"real beyond 64 bits", 1e19, kMax, std::nullopt, kMax},
        {"negative real beyond", -1e19, kMin, std::nullopt, kMin},
        {"number beyond int64", Json(std::uint64_t{1} << 63), kMax, std::nullopt, kMax},
        {"decimal text", " -17 ", -17, -17, -17},
        {"hexadecimal text", "0x1F", 31, std::nullopt, 31},
        {"text beyond 64 bits", "9223372036854775808", std::nullopt, std::nullopt, std::nullopt},
        {"lowest text", "-9223372036854775808", kMin, kMin, kMin},
        {"no-break space around", "\u00a012\u00a0", std::nullopt, 12, std::nullopt},
        {"two signs", "+-5", std::nullopt, std::nullopt, std::nullopt},
        {"boolean", true, std::nullopt, std::nullopt, std::nullopt},
        {"null (a missing key)", nullptr, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kSettingsFileReader.integer(c.value), c.settings) << c.label;
        EXPECT_EQ(kSessionFileReader.integer(c.value), c.session) << c.label;
        EXPECT_EQ(kBrushPresetReader.integer(c.value), c.preset) << c.label;
    }
}

TEST(LenientJsonReaderTest, RealsFollowEachFilesRules) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        Json value;
        std::optional<double> settings, session, preset;
    };
    // ".5e1" is 0.5 times 10, so 5.0, although JSON itself allows no number to start with a point.
    // Only the session reader strips the ideographic spaces, and only the settings reader takes
    // "-Infinity".
    const Case cases[] = {
        {"number", 2.5, 2.5, 2.5, 2.5},
        {"integer number", 3, 3.0, 3.0, 3.0},
        {"decimal text", " .5e1\t", 5.0, 5.0, 5.0},
        {"infinity text", "-Infinity", -infinity, std::nullopt, std::nullopt},
        {"text beyond a double", "1e400", std::nullopt, std::nullopt, std::nullopt},
        {"locale decimal comma", "2,5", std::nullopt, std::nullopt, std::nullopt},
        {"ideographic space around", "\u30001.5\u3000", std::nullopt, 1.5, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kSettingsFileReader.real(c.value), c.settings) << c.label;
        EXPECT_EQ(kSessionFileReader.real(c.value), c.session) << c.label;
        EXPECT_EQ(kBrushPresetReader.real(c.value), c.preset) << c.label;
    }
    // NaN is not equal to itself, so it cannot stand in the table. value_or(0.0) makes a missing
    // result fail the check as well.
    EXPECT_TRUE(std::isnan(kSettingsFileReader.real(" NaN ").value_or(0.0)));
    EXPECT_FALSE(kSessionFileReader.real("NaN").has_value());
}

TEST(LenientJsonReaderTest, TextsBooleansAndMembers) {
    // An empty text is a value to the session reader and no value to the settings reader.
    EXPECT_EQ(kSessionFileReader.text(""), std::string());
    EXPECT_EQ(kSettingsFileReader.text(""), std::nullopt);
    EXPECT_EQ(kSettingsFileReader.text(7), std::nullopt);

    for (const auto* reader : {&kSettingsFileReader, &kSessionFileReader}) {
        EXPECT_EQ(reader->boolean("TRUE"), true);
        // A text that is not a known word still answers false, while a number gives no answer at
        // all.
        EXPECT_EQ(reader->boolean("yes"), false);
        EXPECT_EQ(reader->boolean(1), std::nullopt);
    }

    const Json object{{"a", 1}};
    EXPECT_EQ(LenientJsonReader::member(object, "a"), 1);
    // A missing key and a value that is not an object both give null, so callers can look up a
    // member without checking first.
    EXPECT_TRUE(LenientJsonReader::member(object, "b").is_null());
    EXPECT_TRUE(LenientJsonReader::member(Json::array({1}), "a").is_null());
    // An element that cannot be read becomes 0.0 and is not dropped, so the others keep their
    // positions.
    EXPECT_EQ(kSettingsFileReader.realList(Json::array({1, "x", "2"})),
              (std::vector<double>{1.0, 0.0, 2.0}));
}

}  // namespace
}  // namespace corvane
