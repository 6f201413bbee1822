#include "toolkit/text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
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
        EXPECT_EQ(std::signbit(*value), std::signbit(c.value)) << c.text;
    }
}

TEST(NumberTextTest, ReadsNothingButTheWholeTextAsAFiniteDecimal) {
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

}  // namespace
}  // namespace toolkit
