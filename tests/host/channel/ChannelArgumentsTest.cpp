/*
 * Pins how loosely typed channel arguments become plain values. The free readers answer with an
 * empty optional when a value is not of their kind or cannot be represented. ChannelArguments
 * looks up a key and puts the caller's fallback in place of a missing or unreadable value. Its
 * readers for bounds, commands and regions have rules of their own: bounds yield at least one
 * pixel, while a list with a foreign entry is dropped whole.
 */
#include "host/channel/ChannelArguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace corvane::host {
namespace {

using toolkit::List;
using toolkit::Map;
using toolkit::Value;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One value and what each of the four readers makes of it; an empty optional means that the reader
// refuses it.
struct ReaderCase {
    const char* label;
    Value value;
    std::optional<bool> boolean;
    std::optional<bool> looseBoolean;
    std::optional<double> number;
    std::optional<std::int64_t> integer;
};

TEST(ChannelArgumentsTest, ReadersTakeOnlyTheirKindsAndNoNumberOutOfRange) {
    // Fractions are cut toward zero, so -2.9 gives -2. The value -2^63 is exactly the smallest
    // 64-bit integer and passes, while 2^63 is one above the largest and is refused. The range
    // must be tested before the cast, which is undefined outside it, and not against the largest
    // integer turned into a double, since that rounds up to 2^63. Read loosely, NaN is true
    // because it differs from zero.
    const std::vector<ReaderCase> cases = {
        {"true", Value(true), true, true, std::nullopt, std::nullopt},
        {"1", Value(1), std::nullopt, true, 1.0, 1},
        {"0", Value(0), std::nullopt, false, 0.0, 0},
        {"2.9", Value(2.9), std::nullopt, true, 2.9, 2},
        {"-2.9", Value(-2.9), std::nullopt, true, -2.9, -2},
        {"1e300", Value(1e300), std::nullopt, true, 1e300, std::nullopt},
        {"-2^63", Value(-9223372036854775808.0), std::nullopt, true, -9223372036854775808.0,
         std::numeric_limits<std::int64_t>::min()},
        {"2^63", Value(9223372036854775808.0), std::nullopt, true, 9223372036854775808.0,
         std::nullopt},
        {"NaN", Value(kNaN), std::nullopt, true, std::nullopt, std::nullopt},
        {"+inf", Value(kInfinity), std::nullopt, true, std::nullopt, std::nullopt},
        {"-inf", Value(-kInfinity), std::nullopt, true, std::nullopt, std::nullopt},
        {"\"30\"", Value("30"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"\"true\"", Value("true"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"null", Value(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"list", Value(List{Value(1)}), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(readBool(c.value), c.boolean);
        EXPECT_EQ(readBoolLoosely(c.value), c.looseBoolean);
        EXPECT_EQ(readNumber(c.value), c.number);
        EXPECT_EQ(readInteger(c.value), c.integer);
    }
}

TEST(ChannelArgumentsTest, TextMustHoldMoreThanWhiteSpaceAndComesBackUntrimmed) {
    // White space decides whether there is text at all but is not removed from the result.
    EXPECT_EQ(readText(Value("  screen-2 ")), "  screen-2 ");
    EXPECT_EQ(readText(Value("")), std::nullopt);
    EXPECT_EQ(readText(Value(" \t\r\n")), std::nullopt);
    EXPECT_EQ(readText(Value("\xC2\xA0\xE2\x80\xA8")), std::nullopt);  // no-break space, U+2028
    EXPECT_EQ(readText(Value(42)), std::nullopt);
}

TEST(ChannelArgumentsTest, MissingKeysWrongKindsAndNonMapArgumentsFallBack) {
    const Value values(
        Map{{"enabled", 1}, {"x", kNaN}, {"y", Value(7)}, {"sequence", 4.7}, {"displayId", " "}});
    const ChannelArguments arguments(values);
    // The key holds the number 1, which the strict reader refuses. Asking with both fallbacks
    // shows that the answer is the fallback and not the 1.
    EXPECT_TRUE(arguments.boolean("enabled", true));
    EXPECT_FALSE(arguments.boolean("enabled", false));
    // NaN is a number by kind but falls back like a missing one.
    EXPECT_EQ(arguments.number("x", 5), 5);
    EXPECT_EQ(arguments.number("y", 0), 7.0);
    EXPECT_EQ(arguments.integer("sequence", 0), 4);
    EXPECT_EQ(arguments.text("displayId", "unknown"), "unknown");
    EXPECT_EQ(arguments.number("missing", 3), 3);

    const Value notAMap(List{Value(1)});
    const ChannelArguments list(notAMap);
    // Arguments that are not a map behave like a map without keys, so callers need no check of
    // their own.
    EXPECT_FALSE(list.isMap());
    EXPECT_TRUE(list.at("anything").isNull());
    EXPECT_TRUE(list.boolean("visible", true));
}

// Takes a Value, so that the tests can pass a Map or null directly.
Rect boundsOf(const Value& arguments) {
    return ChannelArguments(arguments).bounds();
}

List commandsOf(const Value& arguments) {
    return ChannelArguments(arguments).commandPayloads();
}

std::vector<WindowInteractiveRegion> regionsOf(const Value& arguments) {
    return ChannelArguments(arguments).interactiveRegions();
}

// In the first case the text "9" and the missing height both read 0 and are lifted to 1, while the
// outer x of 99 and width of 500 are ignored.
TEST(ChannelArgumentsTest, BoundsComeFromTheBoundsMapOrTheTopLevelAndAreAtLeastOnePixel) {
    // A "bounds" map wins, and its missing members read 0 (then the 1-pixel floor).
    EXPECT_EQ(
        boundsOf(
            Map{{"bounds", Map{{"x", 10}, {"y", 2.5}, {"width", "9"}}}, {"x", 99}, {"width", 500}}),
        (Rect{10, 2.5, 1, 1}));
    // Without one, the top level with width and height defaulting to 1.
    EXPECT_EQ(boundsOf(Map{{"x", -40}, {"y", 30}, {"height", 0.25}}), (Rect{-40, 30, 1, 1}));
    // A "bounds" entry that is not a map counts as absent, so the top level is read instead.
    EXPECT_EQ(boundsOf(Map{{"bounds", "x"}, {"width", 300}, {"height", 200}}),
              (Rect{0, 0, 300, 200}));
    EXPECT_EQ(boundsOf(Value()), (Rect{0, 0, 1, 1}));
}

TEST(ChannelArgumentsTest, CommandPayloadsAreAListOfMapsOrNothing) {
    const Map frame{{"type", "processedStrokeFrame"}};
    EXPECT_EQ(commandsOf(Map{{"commands", List{frame, frame}}}), (List{frame, frame}));
    // One foreign entry drops the whole list, so a batch is not carried out in part.
    EXPECT_TRUE(commandsOf(Map{{"commands", List{frame, Value(3)}}}).empty());
    // A single map is not taken for a list of one.
    EXPECT_TRUE(commandsOf(Map{{"commands", frame}}).empty());
}

TEST(ChannelArgumentsTest, RegionsKeepOnlyNonEmptyOnesInOrder) {
    // Takes Values and not numbers, so that a case can put text or NaN in an edge.
    const auto region = [](Value left, Value top, Value right, Value bottom) {
        return Map{{"left", std::move(left)},
                   {"top", std::move(top)},
                   {"right", std::move(right)},
                   {"bottom", std::move(bottom)}};
    };
    // The second region has no width and the third no height, so both go. The text "3", the NaN
    // and the missing edges read 0, which leaves those regions with an area. The ratio of 2 does
    // not scale the edges here.
    EXPECT_EQ(
        regionsOf(Map{{"regions", List{region(10, 20, 110.5, 70), region(5, 5, 5, 50),
                                       region(0, 9, 10, 9), region("3", 0, 40, 40),
                                       region(kNaN, 0, 8, 8), Map{{"right", 4}, {"bottom", 4}}}},
                      {"devicePixelRatio", 2}}),
        (std::vector<WindowInteractiveRegion>{
            {10, 20, 110.5, 70}, {0, 0, 40, 40}, {0, 0, 8, 8}, {0, 0, 4, 4}}));

    // An empty region is dropped by itself, but an entry that is not a map drops the valid one
    // beside it too.
    EXPECT_TRUE(regionsOf(Map{{"regions", List{region(0, 0, 9, 9), Value(1)}}}).empty());
    EXPECT_TRUE(regionsOf(Map{}).empty());
}

}  // namespace
}  // namespace corvane::host
