/*
 * Pins down what a HotkeyBinding gives out: platform labels, the canonical text, legacy key codes
 * in both directions, the JSON map, equality and hash. The constructor takes a key in any case and
 * modifiers in any order, even repeated, and these outputs even that out. One order, control,
 * shift, alt, meta, runs through the labels, the canonical text and the map.
 */
#include "settings/HotkeyBinding.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace corvane {
namespace {

using M = HotkeyModifier;

// Upper-casing goes beyond ASCII and may lengthen the key: "ß" becomes "SS", which a byte-by-byte
// conversion would not give.
TEST(HotkeyBindingTest, FormatUsesPlatformLabelsInDisplayOrderAndUpperCasesTheKey) {
    const struct {
        HotkeyBinding binding;
        HotkeyPlatform platform;
        const char* text;
    } cases[] = {
        {HotkeyBinding("k", {M::shift, M::control}), HotkeyPlatform::macos, "Control+Shift+K"},
        {HotkeyBinding("Space"), HotkeyPlatform::macos, "SPACE"},
        {HotkeyBinding("F5", {M::meta, M::alt}), HotkeyPlatform::windows, "Alt+Win+F5"},
        {HotkeyBinding("F5", {M::meta, M::alt}), HotkeyPlatform::macos, "Option+Command+F5"},
        {HotkeyBinding("x", {M::meta, M::alt, M::shift, M::control}), HotkeyPlatform::linux,
         "Ctrl+Shift+Alt+Super+X"},
        {HotkeyBinding("ß", {M::control}), HotkeyPlatform::windows, "Ctrl+SS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.binding.format(c.platform), c.text);
    }
}

TEST(HotkeyBindingTest, CanonicalKeyListsModifierNamesInDisplayOrder) {
    EXPECT_EQ(HotkeyBinding("K", {M::shift, M::control}).canonicalKey(), "control|shift:K");
    // The colon stays when there are no modifiers, so the part before it is simply empty.
    EXPECT_EQ(HotkeyBinding("Space").canonicalKey(), ":SPACE");
    EXPECT_EQ(HotkeyBinding("q", {M::meta, M::alt, M::shift, M::control}).canonicalKey(),
              "control|shift|alt|meta:Q");
}

// A single character gives the code of its upper-case form, so "a" is 65 and "é" is 0xC9. Function
// keys give 111 + n for n from 1 to 24, so F13 is 124 while F0 and F25 have no code. The number
// may carry leading zeros or a 0x prefix. "F" alone is the letter, 70.
TEST(HotkeyBindingTest, LegacyKeyCodes) {
    const struct {
        const char* key;
        std::optional<std::int64_t> code;
    } cases[] = {
        {"a", 65},
        {"A", 65},
        {"1", 49},
        {",", 44},
        {"Space", 32},
        {"SPACE", 32},
        {"space", 32},
        {"F1", 112},
        {"f12", 123},
        {"F24", 135},
        {"F13", 124},
        {"F05", 116},
        {"F0x5", 116},
        {"TAB", std::nullopt},
        {"F0", std::nullopt},
        {"F25", std::nullopt},
        {"F", 70},
        {"FF", std::nullopt},
        {"", std::nullopt},
        {"é", 0xC9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(HotkeyBinding(c.key).legacyKeyCode(), c.code);
    }
}

// This is not a full inverse of legacyKeyCode: "," gives 44, but 44 gives no key back. 97 is
// refused because letters are known by their upper-case codes only, and 111 and 136 lie just
// outside the function keys.
TEST(HotkeyBindingTest, KeyFromLegacyCodeCoversSpaceDigitsLettersAndFunctionKeys) {
    const struct {
        std::int64_t code;
        std::optional<std::string> key;
    } cases[] = {
        {32, "Space"},      {48, "0"},           {57, "9"},          {65, "A"},
        {90, "Z"},          {112, "F1"},         {124, "F13"},       {135, "F24"},
        {97, std::nullopt}, {136, std::nullopt}, {44, std::nullopt}, {0, std::nullopt},
        {-5, std::nullopt}, {111, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(HotkeyBinding::keyFromLegacyCode(c.code), c.key);
    }
}

// Comparing the dumped text fixes the member order as well as the values. The other three flags
// are written even when false. A key without a code, such as Tab, is written as null and not left
// out.
TEST(HotkeyBindingTest, TarnMapWritesMetaOnlyWhenSet) {
    EXPECT_EQ(
        HotkeyBinding("1", {M::control}).toTarnJsonMap().dump(),
        R"({"key_code":49,"requires_ctrl":true,"requires_shift":false,"requires_alt":false})");
    EXPECT_EQ(
        HotkeyBinding("1", {M::control, M::meta}).toTarnJsonMap().dump(),
        R"({"key_code":49,"requires_ctrl":true,"requires_shift":false,"requires_alt":false,"requires_meta":true})");
    EXPECT_EQ(
        HotkeyBinding("Tab", {M::alt}).toTarnJsonMap().dump(),
        R"({"key_code":null,"requires_ctrl":false,"requires_shift":false,"requires_alt":true})");
}

TEST(HotkeyBindingTest, EqualityIgnoresKeyCaseAndModifierOrderAndAgreesWithHash) {
    const HotkeyBinding a("k", {M::shift, M::control});
    const HotkeyBinding b("K", {M::control, M::shift, M::control});
    EXPECT_EQ(a, b);
    // Equal bindings must hash alike, or the unordered set below could keep both.
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(b.modifiers().size(), 2u);  // repeated modifiers collapse
    EXPECT_EQ(HotkeyBinding("Space"), HotkeyBinding("SPACE"));

    // Unequal in turn by a missing modifier, by another modifier at the same count, and by the
    // key.
    EXPECT_NE(a, HotkeyBinding("K", {M::control}));
    EXPECT_NE(a, HotkeyBinding("K", {M::control, M::alt}));
    EXPECT_NE(a, HotkeyBinding("L", {M::control, M::shift}));

    std::unordered_set<HotkeyBinding> set = {a, b, HotkeyBinding("SPACE"), HotkeyBinding("space")};
    // Four entries fall into two: the K pair and the two spellings of Space.
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace corvane
