/*
 * Feeds tables of hotkey texts and JSON key-code maps to HotkeyBindingParser and compares the key,
 * modifiers or error that comes back. For text, a result holds either a binding or an error, and
 * both sides are checked. Text keys come back in upper case, while a key code gives the table's
 * own spelling, so "space" becomes "SPACE" but code 32 becomes "Space". The last test joins both
 * directions by parsing the map that HotkeyBinding writes.
 */
#include "settings/HotkeyBindingParser.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane {
namespace {

using M = HotkeyModifier;
using Json = nlohmann::ordered_json;

TEST(HotkeyBindingParserTest, ParseStringReadsModifiersInOrderAndUpperCasesTheKey) {
    const struct {
        const char* text;
        const char* key;
        std::vector<HotkeyModifier> modifiers;
    } cases[] = {
        {"ctrl+shift+k", "K", {M::control, M::shift}},
        {"  Cmd +  Option + F5 ", "F5", {M::meta, M::alt}},
        {"Ctrl+Ctrl+A", "A", {M::control}},
        {"space", "SPACE", {}},
        {"Ctrl+Tab", "TAB", {M::control}},
        {"CONTROL+SUPER+WIN+q", "Q", {M::control, M::meta}},
        {"shift++x", "X", {M::shift}},
        {"x+alt", "X", {M::alt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = HotkeyBindingParser::parseString(c.text);
        // Stops the test on failure, because the lines below dereference the binding.
        ASSERT_TRUE(result.binding());
        EXPECT_FALSE(result.error());
        EXPECT_EQ(result.binding()->key(), c.key);
        // The lists are compared as vectors, so order counts: text keeps the typed order, and "Cmd
        // + Option" gives meta before alt. Aliases of one modifier collapse, so SUPER and WIN
        // together leave a single meta. An empty piece, as in "shift++x", is skipped.
        EXPECT_EQ(result.binding()->modifiers(), c.modifiers);
    }
    const auto f5 = HotkeyBindingParser::parseString("Cmd + Option + F5");
    EXPECT_EQ(f5.binding()->format(HotkeyPlatform::macos), "Option+Command+F5");
    const auto space = HotkeyBindingParser::parseString("space");
    EXPECT_EQ(*space.binding(), HotkeyBinding("Space"));
    EXPECT_EQ(space.binding()->legacyKeyCode(), 32);
    // Tab is a valid key in text although it has no legacy code, so a caller cannot count on a
    // code after a successful parse.
    EXPECT_FALSE(HotkeyBindingParser::parseString("Ctrl+Tab").binding()->legacyKeyCode());
}

// Blank pieces are dropped before the rest is judged. "+" leaves nothing and is empty, "Ctrl+"
// leaves one modifier and lacks a key, and "Ctrl+A+B" leaves two keys.
TEST(HotkeyBindingParserTest, ParseStringErrors) {
    const struct {
        const char* text;
        HotkeyParseError error;
    } cases[] = {
        {"", HotkeyParseError::empty},
        {"+", HotkeyParseError::empty},
        {" + +  ", HotkeyParseError::empty},
        {"Ctrl+", HotkeyParseError::missingKey},
        {"ctrl+shift", HotkeyParseError::missingKey},
        {"Ctrl+A+B", HotkeyParseError::multipleKeys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = HotkeyBindingParser::parseString(c.text);
        EXPECT_FALSE(result.binding());
        EXPECT_EQ(result.error(), c.error);
    }
}

// The code may be a number or text, decimal or hexadecimal: " 0x48 " is 4 * 16 + 8 = 72, which is
// H, and 72.9 loses its fraction. A flag counts only as true or as the text "true" in either case;
// 1 and "yes" leave it unset.
TEST(HotkeyBindingParserTest, ParseTarnDtoReadsKeyCodesAndFlagsLeniently) {
    const struct {
        const char* map;
        const char* key;
        std::vector<HotkeyModifier> modifiers;
    } cases[] = {
        {R"({"key_code":72,"requires_ctrl":true})", "H", {M::control}},
        {R"({"key_code":"72","requires_ctrl":"TRUE"})", "H", {M::control}},
        {R"({"key_code":" 0x48 "})", "H", {}},
        {R"({"key_code":72.9})", "H", {}},
        {R"({"key_code":32})", "Space", {}},
        {R"({"key_code":65,"requires_meta":1})", "A", {}},
        {R"({"key_code":112,"requires_meta":true,"requires_alt":true,"requires_shift":"yes"})",
         "F1",
         {M::alt, M::meta}},
        {R"({"requires_shift":true,"requires_ctrl":true,"key_code":66})",
         "B",
         {M::control, M::shift}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        const auto result = HotkeyBindingParser::parseTarnDto(Json::parse(c.map));
        ASSERT_TRUE(result.binding());
        EXPECT_EQ(result.binding()->key(), c.key);
        // Here the order is fixed and does not follow the map: the last case names shift first,
        // yet control leads.
        EXPECT_EQ(result.binding()->modifiers(), c.modifiers);
    }
}

TEST(HotkeyBindingParserTest, ParseTarnDtoRefusesCodesOutsideTheTable) {
    const char* cases[] = {
        R"({"key_code":0})",     R"({"key_code":-5})",    R"({"key_code":97})",
        R"({"key_code":200})",   R"({"key_code":"abc"})", R"({"key_code":null})",
        R"({"key_code":true})",  R"({"key_code":[72]})",  R"({"requires_ctrl":true})",
        R"({"key_code":1e300})", R"({"key_code":"0x"})",  R"({"key_code":18446744073709551615})",
    };
    for (const char* map : cases) {
        SCOPED_TRACE(map);
        const auto result = HotkeyBindingParser::parseTarnDto(Json::parse(map));
        EXPECT_FALSE(result.binding());
        EXPECT_EQ(result.error(), HotkeyParseError::invalidKeyCode);
    }
    // A non-finite number cannot come from a file, but a map built in code may hold one.
    Json map = {{"key_code", std::numeric_limits<double>::quiet_NaN()}};
    // NaN compares false with every bound and has no defined conversion to an integer, so it has
    // to be caught before a cast.
    EXPECT_EQ(HotkeyBindingParser::parseTarnDto(map).error(), HotkeyParseError::invalidKeyCode);
}

TEST(HotkeyBindingParserTest, FunctionKeysRoundTripThroughTheTarnMap) {
    // The codes run from 112 for F1 to 135 for F24, that is 111 + n.
    for (int n = 1; n <= 24; ++n) {
        const HotkeyBinding binding("F" + std::to_string(n), {M::shift});
        const auto back = HotkeyBindingParser::parseTarnDto(binding.toTarnJsonMap());
        ASSERT_TRUE(back.binding()) << n;
        EXPECT_EQ(*back.binding(), binding);
    }
}

}  // namespace
}  // namespace corvane
