/*
 * Checks the dynamic value type and its ordered map: which C++ types become which kind, how values
 * compare and print, and how the map treats order, repeated keys and missing keys. Kinds stay
 * strict throughout, so numerically equal values of different kinds are unequal, and this carries
 * over to maps that hold them.
 */
#include "toolkit/messaging/Value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace toolkit {
namespace {

// Conversions that would silently change a value's kind or range do not compile.
static_assert(!std::is_constructible_v<Value, std::uint64_t>);
// C++ converts pointers to bool implicitly, so a stray pointer could otherwise turn into a true
// value.
static_assert(!std::is_constructible_v<Value, int*>);
static_assert(!std::is_convertible_v<const void*, Value>);

TEST(ValueTest, KeepsBoolIntAndDoubleApart) {
    struct Case {
        const char* name;
        Value value;
        Value::Kind kind;
    };
    const std::vector<Case> cases = {
        {"true", Value(true), Value::Kind::kBool},
        {"int 1", Value(1), Value::Kind::kInt},
        {"double 2.0", Value(2.0), Value::Kind::kDouble},
        {"float 2.0f", Value(2.0F), Value::Kind::kDouble},
        {"unsigned 0xFF000000", Value(0xFF000000U), Value::Kind::kInt},
        {"uint8", Value(std::uint8_t{200}), Value::Kind::kInt},
        {"text", Value("2"), Value::Kind::kString},
        {"null", Value(nullptr), Value::Kind::kNull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.kind(), c.kind) << c.name;
    }

    EXPECT_NE(Value(true), Value(1));
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(0), Value(false));
    // An accessor for another kind gives a null pointer and does not convert, even where the
    // number would fit, as 2.0 would in an integer.
    EXPECT_EQ(Value(2.0).asInt(), nullptr);
    EXPECT_EQ(Value(1).asBool(), nullptr);
    EXPECT_EQ(Value(1).asDouble(), nullptr);
    // 0xFF000000 is beyond a signed 32-bit integer; it has to stay the positive 4278190080 and not
    // wrap to a negative number.
    ASSERT_NE(Value(0xFF000000U).asInt(), nullptr);
    EXPECT_EQ(*Value(0xFF000000U).asInt(), 4278190080);
}

TEST(ValueTest, PrintsDoublesSoTheyNeverLookLikeIntegers) {
    std::ostringstream out;
    // The same number goes in as a double and as an integer, and only the printed ".0" tells them
    // apart.
    out << Value(List{Value(2.0), Value(2), Value(Map{{"k", Value("v")}})});
    EXPECT_EQ(out.str(), R"([2.0, 2, {"k": "v"}])");
}

TEST(MapTest, KeepsInsertionOrderAndReplacesInPlace) {
    Map map;
    map.set("z", 1);
    map.set("a", 2);
    map.set("m", 3);
    // Setting an existing key, even to a value of another kind, keeps its second place; it is not
    // moved behind "m".
    map.set("a", "again");

    std::vector<std::string> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(map.get("a"), Value("again"));

    EXPECT_TRUE(map.erase("z"));
    EXPECT_FALSE(map.erase("z"));
    EXPECT_EQ(map.size(), 2U);
    EXPECT_EQ(map.begin()->first, "a");
}

TEST(MapTest, TellsAMissingKeyFromANullValue) {
    const Map map{{"present", Value()}};
    EXPECT_NE(map.find("present"), nullptr);
    EXPECT_EQ(map.find("missing"), nullptr);
    // get() answers null for a missing key, just as for a stored null, so only find() or
    // contains() can tell the two apart.
    EXPECT_TRUE(map.get("missing").isNull());
    EXPECT_TRUE(map.contains("present"));
}

TEST(MapTest, EqualityIncludesOrder) {
    const Map ab{{"a", 1}, {"b", 2}};
    const Map ba{{"b", 2}, {"a", 1}};
    EXPECT_NE(ab, ba);
    EXPECT_EQ(ab, (Map{{"a", 1}, {"b", 2}}));
    // The second map differs only in holding 2.0 where the first holds the integer 2.
    EXPECT_NE(ab, (Map{{"a", 1}, {"b", 2.0}}));
}

TEST(MapTest, ARepeatedKeyInAListKeepsItsFirstPlaceButEntriesRefuseIt) {
    const Map listed{{"a", 1}, {"b", 2}, {"a", 3}};
    EXPECT_EQ(listed, (Map{{"a", 3}, {"b", 2}}));

    // Unlike the list constructor, which lets the last value win, fromEntries() gives no map at
    // all on a repeated key.
    EXPECT_FALSE(Map::fromEntries({{"a", 1}, {"b", 2}, {"a", 3}}).has_value());
    const auto unique = Map::fromEntries({{"b", 1}, {"a", 2}});
    ASSERT_TRUE(unique.has_value());
    EXPECT_EQ(unique->begin()->first, "b");
}

}  // namespace
}  // namespace toolkit
