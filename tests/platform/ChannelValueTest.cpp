/*
 * Pins down how loosely typed channel values are read as integers, reals, booleans, texts and
 * containers. A table sends each value through both integer readers, and single checks cover the
 * rest. The scalar readers report an unreadable value as nullopt, while the container readers give
 * an empty container for a value of another kind.
 */
#include "platform/ChannelValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

using toolkit::List;
using toolkit::Map;
using toolkit::Value;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One value with the results expected from integer() and roundedInteger(); nullopt means the value
// is refused.
struct NumberRow {
    const char* name;
    Value value;
    std::optional<std::int64_t> integer;
    std::optional<std::int64_t> rounded;
};

TEST(ChannelValueTest, IntegersNeverComeFromNonFiniteOrOutOfRangeDoubles) {
    // For doubles the first result truncates and the second rounds halves away from zero: -2.5
    // gives -2 and -3. Text is read by integer() alone, and "7.5" is refused rather than cut to 7.
    // The limits are uneven: 2^63 is one above the largest int64 and refused, while -2^63 is
    // exactly the smallest and accepted.
    const std::vector<NumberRow> rows = {
        {"int", Value(7), 7, 7},
        {"int64 max", Value(std::numeric_limits<std::int64_t>::max()),
         std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
        {"2.5", Value(2.5), 2, 3},
        {"-2.5", Value(-2.5), -2, -3},
        {"-0.4", Value(-0.4), 0, 0},
        {"NaN", Value(kNaN), std::nullopt, std::nullopt},
        {"infinity", Value(kInf), std::nullopt, std::nullopt},
        {"-infinity", Value(-kInf), std::nullopt, std::nullopt},
        {"1e300", Value(1e300), std::nullopt, std::nullopt},
        {"2^63", Value(9223372036854775808.0), std::nullopt, std::nullopt},
        {"-2^63", Value(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min(),
         std::numeric_limits<std::int64_t>::min()},
        {"digits", Value("7"), 7, std::nullopt},
        {"padded hex", Value(" 0x10 "), 16, std::nullopt},
        {"decimal text", Value("7.5"), std::nullopt, std::nullopt},
        {"bool", Value(true), std::nullopt, std::nullopt},
        {"null", Value(), std::nullopt, std::nullopt},
    };
    for (const NumberRow& row : rows) {
        EXPECT_EQ(channel_value::integer(row.value), row.integer) << row.name;
        EXPECT_EQ(channel_value::roundedInteger(row.value), row.rounded) << row.name;
    }
}

TEST(ChannelValueTest, RealsBooleansAndTexts) {
    EXPECT_EQ(channel_value::real(Value(3)), 3.0);
    EXPECT_EQ(channel_value::real(Value("2")), 2.0);
    EXPECT_EQ(channel_value::real(Value(" -1.5e1 ")), -15.0);
    // NaN compares unequal to itself, so it needs isnan; unlike the integer readers, real() lets
    // it through.
    EXPECT_TRUE(std::isnan(*channel_value::real(Value(kNaN))));
    EXPECT_EQ(channel_value::real(Value("two")), std::nullopt);
    EXPECT_EQ(channel_value::real(Value(true)), std::nullopt);

    EXPECT_EQ(channel_value::boolean(Value("TRUE")), true);
    // An unknown word reads as false, not as missing; only null and the list below give nullopt. A
    // number is true when it is not zero, so 0.5 is not truncated first.
    EXPECT_EQ(channel_value::boolean(Value("yes")), false);
    EXPECT_EQ(channel_value::boolean(Value(0)), false);
    EXPECT_EQ(channel_value::boolean(Value(0.5)), true);
    EXPECT_EQ(channel_value::boolean(Value()), std::nullopt);
    EXPECT_EQ(channel_value::boolean(Value(List{})), std::nullopt);

    EXPECT_EQ(channel_value::text(Value(5)), "5");
    // A whole double keeps its ".0", which tells it apart from the integer 5 above.
    EXPECT_EQ(channel_value::text(Value(2.0)), "2.0");
    EXPECT_EQ(channel_value::text(Value(false)), "false");
    EXPECT_EQ(channel_value::text(Value("")), "");
    EXPECT_EQ(channel_value::text(Value()), std::nullopt);
}

TEST(ChannelValueTest, ContainersOfAnotherKindReadEmpty) {
    const Value map(Map{{"a", 1}});
    // Comparing addresses proves that the map itself is returned and not a copy.
    EXPECT_EQ(&channel_value::mapOrEmpty(map), map.asMap());
    EXPECT_TRUE(channel_value::mapOrEmpty(Value(List{Value(1)})).empty());
    EXPECT_TRUE(channel_value::listOrEmpty(map).empty());
}

}  // namespace
}  // namespace corvane
