/*
 * Checks UTF-8 decoding one step at a time and the functions that work on whole texts: finding the
 * first bad byte, replacing ill-formed parts and cutting a prefix. The boundary tables follow the
 * Unicode rules, which exclude overlong forms, surrogates and anything above U+10FFFF. The two
 * views of bad input differ: a failed decoding step covers one byte, while replacement may cover
 * several bytes with one character.
 */
#include "toolkit/text/Utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace toolkit {
namespace {

TEST(Utf8Test, DecodesEachLengthUpToItsBoundaries) {
    // These are the first or last code points of the encoded lengths, and the two neighbours of
    // the surrogate range, D7FF and E000.
    const struct {
        std::string bytes;
        char32_t codePoint;
    } cases[] = {
        {"\x7F", 0x7F},
        {"\xC2\x80", 0x80},
        {"\xDF\xBF", 0x7FF},
        {"\xE0\xA0\x80", 0x800},
        {"\xED\x9F\xBF", 0xD7FF},
        {"\xEE\x80\x80", 0xE000},
        {"\xEF\xBF\xBF", 0xFFFF},
        {"\xF0\x90\x80\x80", 0x10000},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
        // The sequence stands between two letters and is read from offset 1, so a decoder that
        // ignores the offset or runs on into the "b" is noticed.
        const Utf8Step step = decodeUtf8At("a" + c.bytes + "b", 1);
        EXPECT_TRUE(step.valid);
        EXPECT_EQ(step.codePoint, c.codePoint);
        EXPECT_EQ(step.length, c.bytes.size());
        EXPECT_TRUE(isValidUtf8(c.bytes));
    }
}

TEST(Utf8Test, FindsTheFirstByteThatStartsNoWellFormedSequence) {
    // The offset is that of the lead byte, not of the byte where decoding broke off: in "a", E2,
    // 82 the text ends too early, yet the answer is 1.
    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::size_t> offset;
    } cases[] = {
        {"empty", "", std::nullopt},
        {"mixed text", "h\xC3\xA9llo \xF0\x9F\x96\x8A", std::nullopt},
        {"byte FF", "ab\xFF", 2},
        {"stray continuation", "\xC3\xA9\x80", 2},
        {"overlong two bytes", "\xC0\x80", 0},
        {"overlong C1", "\xC1\xBF", 0},
        {"overlong three bytes", "x\xE0\x9F\xBF", 1},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
        {"surrogate", "\xED\xA0\x80", 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"lead F5", "\xF5\x80\x80\x80", 0},
        {"cut short at the end", "a\xE2\x82", 1},
        {"continuation missing inside", "\xE2\x28\xA1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstInvalidUtf8(c.bytes), c.offset);
        EXPECT_EQ(isValidUtf8(c.bytes), !c.offset.has_value());
        if (c.offset) {
            const Utf8Step step = decodeUtf8At(c.bytes, *c.offset);
            EXPECT_FALSE(step.valid);
            // An invalid step still has length 1, so a loop that advances by the length cannot
            // stand still.
            EXPECT_EQ(step.length, 1u);
        }
    }
}

TEST(Utf8Test, ReplacesEachIllFormedPartWithOneReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    // A sequence that began well and was cut gives one replacement for all its bytes, so F0 9F 96
    // and E2 82 give one each. A0 may not follow ED, so there no sequence begins and the three
    // bytes are replaced singly.
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8 as it is", "h\xC3\xA9llo \xF0\x9F\x96\x8A", "h\xC3\xA9llo \xF0\x9F\x96\x8A"},
        {"byte FF", "ab\xFF", "ab" + r},
        {"cut short at the end", "a\xE2\x82", "a" + r},
        {"continuation missing inside", "\xE2\x28\xA1", r + "(" + r},
        {"overlong: a byte each", "\xC0\x80", r + r},
        {"surrogate: a byte each", "\xED\xA0\x80", r + r + r},
        {"two cut sequences", "\xF0\x9F\x96\xE2\x82x", r + r + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withReplacementCharacters(c.bytes), c.text);
    }
}

TEST(Utf8Test, PrefixNeverCutsASequenceInTwo) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\x8A";  // a é € 🖊
    // The characters of the text end at bytes 1, 3, 6 and 10. A limit of 5 would split the third,
    // so the prefix stops at 3, and a limit past the end gives the whole text.
    const struct {
        std::size_t maxBytes;
        std::size_t length;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {5, 3}, {6, 6}, {9, 6}, {10, 10}, {99, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(utf8Prefix(text, c.maxBytes), text.substr(0, c.length)) << c.maxBytes;
    }
    // An invalid byte is one step of its own, so it may end a prefix.
    EXPECT_EQ(utf8Prefix("ab\xFF\xC3\xA9", 4), "ab\xFF");
}

}  // namespace
}  // namespace toolkit
