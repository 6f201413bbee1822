// The shortcut editor's parser, run as a program.

#include <gtest/gtest.h>

#include "devtool/DevtoolProcess.h"

namespace corvane {
namespace {

using testing::runDevtool;

// The cases cover mixed case, blanks around the parts, a named key, a key without a legacy code
// and punctuation as the key. Modifiers come out in a fixed order: "Cmd + Option" is printed as
// alt,meta.
TEST(HotkeyCommandTest, PrintsEveryFormOfTheParsedBinding) {
    const struct {
        const char* text;
        const char* data;
    } cases[] = {
        {"ctrl+shift+k",
         "key=K mods=control,shift display=Control+Shift+K legacy=75 "
         "canonical=control|shift:K"},
        {" Cmd + Option + F5 ",
         "key=F5 mods=alt,meta display=Option+Command+F5 legacy=116 "
         "canonical=alt|meta:F5"},
        {"space", "key=SPACE mods= display=SPACE legacy=32 canonical=:SPACE"},
        {"Ctrl+Tab", "key=TAB mods=control display=Control+TAB legacy=none canonical=control:TAB"},
        {"alt+,", "key=, mods=alt display=Option+, legacy=44 canonical=alt:,"},
    };
    for (const auto& c : cases) {
        const auto result = runDevtool({"hotkey", "parse", c.text}, {});
        EXPECT_EQ(result.exitStatus, 0) << c.text << result.err;
        // The whole output is compared, so a changed field order or an extra line fails the test.
        EXPECT_EQ(result.out, std::string("parsed\n") + c.data + "\n");
        EXPECT_EQ(result.err, "");
    }
}

// A text with no part at all is "empty", even if it holds a plus, while a modifier with nothing
// after it is "missingKey".
TEST(HotkeyCommandTest, ParseErrorsAreReportedFailures) {
    const struct {
        const char* text;
        const char* status;
    } cases[] = {
        {"", "error empty\n"},
        {"+", "error empty\n"},
        {"Ctrl+", "error missingKey\n"},
        {"Ctrl+A+B", "error multipleKeys\n"},
    };
    for (const auto& c : cases) {
        const auto result = runDevtool({"hotkey", "parse", c.text}, {});
        // Status 1 means the command ran and refused the text; a wrong command line gives 2. The
        // reason goes to standard output, where scripts can read it.
        EXPECT_EQ(result.exitStatus, 1) << c.text;
        EXPECT_EQ(result.out, c.status);
    }
}

// Covers no verb, no text, one text too many and an unknown verb. Usage goes to the error stream,
// which leaves standard output empty.
TEST(HotkeyCommandTest, WrongCommandLinesAreUsageErrors) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"hotkey"},
                                               {"hotkey", "parse"},
                                               {"hotkey", "parse", "a", "b"},
                                               {"hotkey", "format"}}) {
        const auto result = runDevtool(arguments, {});
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("usage: corvane-devtool hotkey parse TEXT"), std::string::npos);
    }
}

}  // namespace
}  // namespace corvane
