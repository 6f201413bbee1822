/*
 * Compares three rule sets for reading loosely typed channel values. Each table row pairs a value
 * with one kind of reading and the outcome expected from each reader. Outcomes are turned into
 * text, so that booleans, integers, reals and strings fit one table and one comparison.
 */
#include "toolkit/messaging/ChannelValueReader.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace toolkit {
namespace {

// Gives "none" for an empty reading, so a row should not use that word as its text value. Booleans
// print as words, which keeps true apart from the integer 1.
template <typename T>
std::string shown(const std::optional<T>& reading) {
    if (!reading) {
        return "none";
    }
    std::ostringstream out;
    out << std::boolalpha << *reading;
    return out.str();
}

using Read = std::function<std::string(const ChannelValueReader&, const Value&)>;

const Read kBoolean = [](const ChannelValueReader& r, const Value& v) {
    return shown(r.boolean(v));
};
const Read kInteger = [](const ChannelValueReader& r, const Value& v) {
    return shown(r.integer(v));
};
const Read kRounded = [](const ChannelValueReader& r, const Value& v) {
    return shown(r.roundedInteger(v));
};
const Read kReal = [](const ChannelValueReader& r, const Value& v) { return shown(r.real(v)); };
const Read kText = [](const ChannelValueReader& r, const Value& v) { return shown(r.text(v)); };

// Each row is one rule where the rule sets part: its reading under the host's arguments, the
// host's values and the App's contract, in that order.
TEST(ChannelValueReaderTest, EachRuleSetTakesExactlyItsOwnRules) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Some rows sit on an edge: -2.5 rounds away from zero to -3, while -2.9 read as an integer is
    // cut to -2. The text "7" has no rounded reading under any rule set, although the third one
    // reads " 0x10 " as the integer 16. The real -1.5e1 prints as -15, since the stream drops
    // trailing zeros.
    const struct {
        const char* rule;
        Value value;
        Read read;
        std::array<const char*, 3> readings;
    } rows[] = {
        {"a number as truth", Value(2), kBoolean, {"none", "true", "true"}},
        {"NaN as truth", Value(kNaN), kBoolean, {"none", "true", "true"}},
        {"zero as truth", Value(0.0), kBoolean, {"none", "false", "false"}},
        {"the word true", Value("TRUE"), kBoolean, {"none", "none", "true"}},
        {"another word", Value("yes"), kBoolean, {"none", "none", "false"}},
        {"an infinite real", Value(-kInfinity), kReal, {"none", "-inf", "-inf"}},
        {"an integer text", Value(" 0x10 "), kInteger, {"none", "none", "16"}},
        {"a real text", Value(" -1.5e1 "), kReal, {"none", "none", "-15"}},
        {"a rounded integer text", Value("7"), kRounded, {"none", "none", "none"}},
        {"a rounded half", Value(-2.5), kRounded, {"-3", "-3", "-3"}},
        {"a truncated real", Value(-2.9), kInteger, {"-2", "-2", "-2"}},
        {"a blank text", Value(" \t"), kText, {"none", "none", " \t"}},
        {"a number's text form", Value(5), kText, {"none", "none", "5"}},
        {"null as text", Value(), kText, {"none", "none", "none"}},
    };
    // Has to keep the order of the readings in the rows, because the two arrays are matched by
    // index alone. That index is also what a failure prints as the rule set.
    const std::array<const ChannelValueReader*, 3> readers = {
        &kHostArgumentReader, &kHostValueReader, &kAppContractReader};
    for (const auto& row : rows) {
        for (std::size_t side = 0; side < readers.size(); ++side) {
            EXPECT_EQ(row.read(*readers[side], row.value), row.readings[side])
                << row.rule << ", rule set " << side;
        }
    }
}

}  // namespace
}  // namespace toolkit
