/*
 * Pins what the number readers accept: decimal reals, 64-bit integers with optional hexadecimal,
 * and reals that may also be non-finite words. The whole text has to be a number, with no spaces
 * around it and nothing after it, and a refusal is an empty optional, not a zero or a clamped
 * value. Hexadecimal and non-finite words are each switched on by a flag of the call.
 */
#include "toolkit/text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace toolkit {
namespace {

TEST(NumberTextTest, ReadsDecimalRealsWithAnOptionalSign) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1", 1.0},   {"-2.5", -2.5}, {"+.5", 0.5}, {"3.", 3.0}, {"1e-3", 1e-3},   {"-1E+2", -100},
        {"0.1", 0.1}, {"007", 7.0},   {"-0", -0.0}, {"+0", 0.0}, {"1e308", 1e308}, {"-.25e1", -2.5},
    };
    for (const auto& c : cases) {
        const std::optional<double> value = parseDecimalReal(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
        // Negative and positive zero compare equal, so the sign bit is checked separately to tell
        // "-0" from "+0".
        EXPECT_EQ(std::signbit(*value), std::signbit(c.value)) << c.text;
    }
}

TEST(NumberTextTest, ReadsNothingButTheWholeTextAsAFiniteDecimal) {
    // Several of these are accepted by the standard library's own readers, such as "inf", "nan"
    // and "0x10" by strtod, so they need refusing on purpose. "1e400" has the right form but lies
    // beyond the largest double, about 1.8e308, and is refused too, not read as infinity.
    const char* const texts[] = {
        "",        "+",        "-",         ".",   "e3",   " 1",     "1 ",    "1,5",
        "1e",      "1.5.2",    "++1",       "+-1", "--1",  "-+1",    "inf",   "-inf",
        "nan",     "Infinity", "-Infinity", "NaN", "0x10", "-0x1p3", "1e400", "-1e400",
        "\u00A01",  // a no-break space before the digit
    };
    for (const char* text : texts) {
        EXPECT_EQ(parseDecimalReal(text), std::nullopt) << text;
    }
}

TEST(NumberTextTest, IntegersTakeHexadecimalOnlyWhenAskedAndNeverRoundBeyond64Bits) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // The sign comes before the prefix, so "-0X10" is -16, and a second sign after it is refused.
    // Allowing hexadecimal does not change plain digits: "42" stays 42. The negative range reaches
    // one further than the positive, so 9223372036854775808 is read only with a minus.
    const struct {
        const char* text;
        std::optional<std::int64_t> decimal;
        std::optional<std::int64_t> hexadecimal;
    } cases[] = {
        {"42", 42, 42},
        {"-7", -7, -7},
        {"+0x1F", std::nullopt, 31},
        {"-0X10", std::nullopt, -16},
        {"0x", std::nullopt, std::nullopt},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max(),
         std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", kMin, kMin},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"-9223372036854775809", std::nullopt, std::nullopt},
        {"--1", std::nullopt, std::nullopt},
        {"-0x-1", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseInteger(c.text, false), c.decimal) << c.text;
        EXPECT_EQ(parseInteger(c.text, true), c.hexadecimal) << c.text;
    }
}

TEST(NumberTextTest, NonFiniteWordsReadOnlyWhenAskedAndSpelledExactly) {
    // NaN is unequal to itself, so it needs isnan() where the infinities can be compared directly.
    EXPECT_TRUE(std::isnan(*parseReal("NaN", true)));
    EXPECT_EQ(parseReal("-Infinity", true), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(parseReal("+Infinity", true), std::numeric_limits<double>::infinity());
    EXPECT_EQ(parseReal("-2.5", true), -2.5);
    EXPECT_EQ(parseReal("NaN", false), std::nullopt);
    EXPECT_EQ(parseReal("nan", true), std::nullopt);
    EXPECT_EQ(parseReal("inf", true), std::nullopt);
}

}  // namespace
}  // namespace toolkit
