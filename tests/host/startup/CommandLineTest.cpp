/*
 * Checks how the program reads its arguments and what its usage and version texts contain. The
 * functions are called directly on plain values, so no program is started and the texts are
 * examined as returned strings. Argument lists are run from a table, with the list in the failure
 * message.
 */
#include "host/startup/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::host {
namespace {

TEST(CommandLineTest, TheFirstOfHelpAndVersionDecidesAndAnythingElseStarts) {
    struct Case {
        // Holds the arguments without the program's name, so an empty list stands for a bare
        // start.
        std::vector<std::string> arguments;
        CommandLineRequest expected;
    };
    const std::vector<Case> cases = {
        {{}, CommandLineRequest::start},
        {{"--help"}, CommandLineRequest::usage},
        {{"-h"}, CommandLineRequest::usage},
        {{"--version"}, CommandLineRequest::version},
        // The App's own arguments, and ones nobody reads, start the board.
        {{"--corvane-log-profile=support"}, CommandLineRequest::start},
        {{"--verbose", "-x", "help"}, CommandLineRequest::start},
        // Anywhere on the line; the first one wins.
        {{"--corvane-log-profile=dev", "--version"}, CommandLineRequest::version},
        {{"--version", "--help"}, CommandLineRequest::version},
        {{"-h", "--version"}, CommandLineRequest::usage},
        // Near misses are not requests.
        {{"--Help"}, CommandLineRequest::start},
        {{"--help=1"}, CommandLineRequest::start},
        {{"-version"}, CommandLineRequest::start},
        // After "--" nothing is an option.
        {{"--", "--help"}, CommandLineRequest::start},
    };
    for (const auto& [arguments, expected] : cases) {
        // Joined for the failure message alone; the function gets the separate arguments.
        std::string line;
        for (const auto& argument : arguments) {
            line += argument + " ";
        }
        EXPECT_EQ(commandLineRequest(arguments), expected) << "arguments: " << line;
    }
}

TEST(CommandLineTest, UsageNamesTheOptionsAndTheVariablesTheProgramReads) {
    const std::string usage = usageText();
    for (const char* name :
         {"--help", "--version", "--corvane-log-profile=", "DISPLAY", "HOME", "XDG_DATA_HOME",
          "USERPROFILE", "PULSE_SERVER", "CORVANE_LOG_PROFILE", "CORVANE_LOG_STDOUT",
          "CORVANE_RUNTIME_DIAGNOSTICS_PATH", "CORVANE_RUNTIME_DIAGNOSTICS_STDOUT",
          "CORVANE_NATIVE_INPUT", "CORVANE_ENABLE_MACOS_NATIVE_INK",
          "CORVANE_DISABLE_MACOS_TEXTURE_INK", "CORVANE_KILN_INK",
          "CORVANE_RUNTIME_FAULT_INJECTION", "CORVANE_FAULT_"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
    // It fits a terminal of 80 columns and ends its last line.
    std::size_t start = 0;
    while (start < usage.size()) {
        const std::size_t end = usage.find('\n', start);
        // Must stop the test: std::string::npos + 1 wraps to 0, so going on would restart the scan
        // from the top without end.
        ASSERT_NE(end, std::string::npos) << "the last line is not ended";
        // The length leaves out the newline. For "ab\n" at 0, end is 2, the length is 2 and the
        // next line starts at 3.
        EXPECT_LE(end - start, 79U) << usage.substr(start, end - start);
        start = end + 1;
    }
}

TEST(CommandLineTest, VersionIsTheProgramsNameAndTheBuildsVersionOnOneLine) {
    // The std::string on the left makes each plus a string concatenation.
    EXPECT_EQ(versionText(), std::string("corvane-board ") + CORVANE_VERSION + "\n");
}

}  // namespace
}  // namespace corvane::host
