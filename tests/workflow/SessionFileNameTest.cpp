/*
 * Checks both directions between a session's title and its file name. One way, a title is cleaned
 * and joined with a UTC stamp and the file suffix; the other way, a path is stripped back to a
 * title. The way back does not restore characters that cleaning replaced: "Q3: plan/notes" returns
 * as "Q3- plan-notes". Both cleaning and stripping fall back to "Untitled" when nothing is left.
 */
#include "workflow/SessionFileName.h"

#include <string>

#include <gtest/gtest.h>

#include "SessionTestSupport.h"

namespace corvane {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The title is a std::string because one case carries a NUL inside it.
struct SanitizeCase {
    const char* name;
    std::string title;
    std::string expected;
};

class SanitizeTitleTest : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(SanitizeTitleTest, GivesANameThatStaysInTheFolder) {
    const std::string sanitized = SessionFileName::sanitizeTitle(GetParam().title);
    EXPECT_EQ(sanitized, GetParam().expected);
    EXPECT_EQ(sanitized.find('/'), std::string::npos);
    EXPECT_EQ(sanitized.find('\0'), std::string::npos);
}

// A run of forbidden characters gives one dash, while dots stay, so "../.." loses only its slash.
// U+0085 counts as white space, unlike the control characters before it. Invalid UTF-8 bytes
// become dashes too. In the last two cases a cut at 200 bytes would fall inside the first two-byte
// é, which goes whole, or just after the space, which is trimmed; both leave 199 letters.
INSTANTIATE_TEST_SUITE_P(
    Titles, SanitizeTitleTest,
    ::testing::Values(
        SanitizeCase{"colonAndSlash", "Q3: plan/notes", "Q3- plan-notes"},
        SanitizeCase{"spacesOnly", "   \t ", "Untitled"}, SanitizeCase{"empty", "", "Untitled"},
        SanitizeCase{"runsOfForbidden", "a\\/:*?\"<>|b", "a-b"},
        SanitizeCase{"onlyForbidden", "///", "-"},
        SanitizeCase{"parentFolders", "../../etc/passwd", "..-..-etc-passwd"},
        SanitizeCase{"whiteSpaceCollapsed", "  two \t\n words  ", "two words"},
        SanitizeCase{"unicodeSpaces", "\u00A0big\u3000plan\u2028", "big plan"},
        SanitizeCase{"nulDoesNotCutTheName", std::string("safe\0/../x", 10), "safe-..-x"},
        SanitizeCase{"controlCharacters",
                     "a\x01\x7f"
                     "b\u0085c",
                     "a-b c"},
        SanitizeCase{"invalidUtf8", "caf\xC3 \xFF\xFEx", "caf- -x"},
        SanitizeCase{"accentsKept", "Café ☃", "Café ☃"},
        SanitizeCase{"overlongCutAtCharacter", std::string(199, 'a') + "\u00e9\u00e9",
                     std::string(199, 'a')},
        SanitizeCase{"cutThenTrimmed", std::string(199, 'a') + " b", std::string(199, 'a')}),
    [](const ::testing::TestParamInfo<SanitizeCase>& param) { return param.param.name; });

TEST(SessionFileNameTest, NamesTheFileWithTheUtcSecondOfTheSave) {
    // 13:05:09.123 UTC is 14:05:09.123 in the test zone; the stamp is UTC.
    EXPECT_EQ(
        SessionFileName::forTitle("Q3: plan/notes", testing::localTime("2025-03-01T14:05:09.123")),
        "Q3- plan-notes-20250301T130509Z.corvane-board.json");
}

struct TitleFromPathCase {
    const char* path;
    const char* title;
};

class TitleFromPathTest : public ::testing::TestWithParam<TitleFromPathCase> {};

TEST_P(TitleFromPathTest, DropsFolderSuffixAndStamp) {
    EXPECT_EQ(SessionFileName::titleFromPath(GetParam().path), GetParam().title);
}

// A backslash also ends a folder. The stamp needs eight date digits, so 2025031 with seven stays
// in the title, and of two stamps only the last is dropped.
INSTANTIATE_TEST_SUITE_P(
    Paths, TitleFromPathTest,
    ::testing::Values(TitleFromPathCase{"/s/holiday.corvane-board.json", "holiday"},
                      TitleFromPathCase{"/s/Q3- plan-notes-20250301T130509Z.corvane-board.json",
                                        "Q3- plan-notes"},
                      TitleFromPathCase{"C:\\Sessions\\win.corvane-board.json", "win"},
                      TitleFromPathCase{"/s/-20250301T130509Z.corvane-board.json", "Untitled"},
                      TitleFromPathCase{"/s/ .corvane-board.json", "Untitled"},
                      TitleFromPathCase{"/s/short-2025031T130509Z.corvane-board.json",
                                        "short-2025031T130509Z"},
                      TitleFromPathCase{"/s/a-20250301T130509Z-20250301T130509Z.corvane-board.json",
                                        "a-20250301T130509Z"}),
    [](const ::testing::TestParamInfo<TitleFromPathCase>& param) {
        // Named by position from zero, so a case inserted in the middle renumbers those after it.
        return "case" + std::to_string(param.index);
    });

}  // namespace
}  // namespace corvane
