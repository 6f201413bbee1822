#include "toolkit/text/AsciiText.h"

#include <gtest/gtest.h>

namespace toolkit {
namespace {

TEST(AsciiTextTest, TrimsOnlyAsciiSpaceAtTheEnds) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"  a b\t\n", "a b"},
        {"\r\va\f", "a"},
        {"x", "x"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space is no ASCII space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimAsciiSpace(c.text), c.trimmed) << c.text;
    }
}

TEST(AsciiTextTest, FoldsOnlyTheAsciiLetters) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"TRUE", "true", true},
        {"tRuE", "TrUe", true},
        {"true", "true ", false},
        {"tru", "true", false},
        {"@[", "`{", false},              // these differ from each other by the letters' case bit
        {"\xC3\x84", "\xC3\xA4", false},  // Ä and ä: not ASCII
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equalsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace toolkit
