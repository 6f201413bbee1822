// The whole-file behaviour of the log: the real diagnostics stack, run as a program, writing a
// real logs folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "devtool/DevtoolProcess.h"
#include "support/ScratchFolder.h"

namespace corvane {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::readText;
using testing::runDevtool;
using ::testing::StartsWith;

// Runs the devtool's log command as a separate program, with a fixed environment and usually a
// fixed clock, and compares its exit status, output streams and log files with exact expectations.
// A good run exits with 0, a folder that cannot be written with 1 and a bad command line with 2.
// The tests share only constants and helpers; each run writes below a scratch folder of its test,
// so no order among the tests is needed.
const std::vector<std::string> kEnvironment{"TZ=UTC", "HOME=/home/presenter"};
// Six fractional digits are the finest time the command takes; a seventh is refused in the usage
// cases below. Under TZ=UTC the same digits reappear in the log with a Z added.
constexpr const char* kNow = "2025-03-01T14:05:09.123456";

// Takes the list by value, so the shared kEnvironment stays unchanged while the caller gets a copy
// with one more entry.
std::vector<std::string> with(std::vector<std::string> environment, std::string entry) {
    environment.push_back(std::move(entry));
    return environment;
}

// A folder that does not exist counts as empty; directory_iterator would throw on it. Only direct
// children are listed, subfolders included.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    // The order of directory iteration is unspecified, so comparing lists needs a sort.
    std::sort(names.begin(), names.end());
    return names;
}

// Nothing creates "Corvane Board/logs" beforehand, so the run has to make both levels, one with a
// space in its name. Category, name and severity are left out, so the line also pins their
// defaults.
TEST(LogCommandTest, WritesTheExactLineIntoTheReleaseLog) {
    testing::ScratchFolder folder;
    const std::string logs = folder / "Corvane Board/logs";
    // Each property is a key, an equals sign and a JSON value, which is why the string carries its
    // own quotes.
    const auto result = runDevtool(
        {"log", "--dir", logs, "--now", kNow, "--property",
         "path=\"/home/presenter/Documents/a.png\"", "--property", "storagePolicyVersion=1",
         "--property", "ratio=2.5", "--property", "tags=[\"/home/presenter\",true]"},
        kEnvironment);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "logged " + logs + "/corvane-release.log\n");
    EXPECT_THAT(result.err, IsEmpty());
    // Comparing the whole file also fixes the key order and the single closing newline. The home
    // folder becomes "~" in the plain string property, but the text inside the tags array stays as
    // given.
    EXPECT_EQ(readText(logs + "/corvane-release.log"),
              R"({"timestamp":"2025-03-01T14:05:09.123456Z","category":"appLifecycle",)"
              R"("name":"app.start","severity":"info","recordedAt":"2025-03-01T14:05:09.123456Z",)"
              R"("properties":{"path":"~/Documents/a.png","storagePolicyVersion":1,"ratio":2.5,)"
              R"("tags":["/home/presenter",true]}})"
              "\n");
}

// The environment asks for release and the argument for support; the argument wins. The file stamp
// comes from --now with the fraction dropped: 14:05:09.123456 gives 140509.
TEST(LogCommandTest, TheArgumentChoosesTheProfileAndItsStampedFile) {
    testing::ScratchFolder folder;
    const auto result = runDevtool(
        {"log", "--dir", folder.path(), "--arg", "--corvane-log-profile=support", "--count", "3",
         "--category", "hotkey", "--severity", "debug", "--name", "hotkey.probe", "--now", kNow},
        with(kEnvironment, "CORVANE_LOG_PROFILE=release"));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string file = "corvane-support-20250301-140509.log";
    EXPECT_EQ(result.out, "logged " + (folder / file).string() + "\n");
    // Three events share one stamped file, and no release log appears beside it.
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{file});
    const std::string line =
        R"({"timestamp":"2025-03-01T14:05:09.123456Z","category":"hotkey","name":"hotkey.probe",)"
        R"("severity":"debug","recordedAt":"2025-03-01T14:05:09.123456Z"})"
        "\n";
    // The clock stands still, so --count 3 gives three identical lines. With no property given,
    // the "properties" key is absent.
    EXPECT_EQ(readText(folder / file), line + line + line);
}

// The profile "trace" is not known, so each run writes a warning ahead of its own event and
// carries on with the release log.
TEST(LogCommandTest, AnUnknownProfileFallsBackToReleaseAndSaysSoInTheLog) {
    testing::ScratchFolder folder;
    const auto environment = with(kEnvironment, "CORVANE_LOG_PROFILE=trace");
    ASSERT_EQ(runDevtool({"log", "--dir", folder.path(), "--now", kNow}, environment).exitStatus,
              0);
    ASSERT_EQ(runDevtool({"log", "--dir", folder.path(), "--now", kNow, "--name", "app.shutdown"},
                         environment)
                  .exitStatus,
              0);
    const std::string fallback =
        R"({"timestamp":"2025-03-01T14:05:09.123456Z","category":"appLifecycle",)"
        R"("name":"diagnostics.log_profile_fallback","severity":"warning",)"
        R"("recordedAt":"2025-03-01T14:05:09.123456Z",)"
        R"("properties":{"reason":"invalid_log_profile","fallbackProfile":"release"}})"
        "\n";
    const std::string text = readText(folder / "corvane-release.log");
    // The warning must come first, before the event that the first run was asked to log.
    EXPECT_THAT(text, StartsWith(fallback));
    // Two runs with two lines each make 4; a run that truncated the file would leave 2.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << "a second run appends";
    EXPECT_THAT(text, HasSubstr("\"name\":\"app.shutdown\""));
}

// Being dropped by the policy is not an error: the run exits with 0, and no empty log file is left
// behind either.
TEST(LogCommandTest, ThePolicyDecidesWhatReachesTheFile) {
    testing::ScratchFolder folder;
    const auto result = runDevtool({"log", "--dir", folder.path(), "--name",
                                    "display_topology.changed", "--category", "displayTopology"},
                                   kEnvironment);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_THAT(filesIn(folder.path()), IsEmpty()) << "release drops this info event";
}

TEST(LogCommandTest, UsageErrorsExitWithTwoAndTouchNothing) {
    // Most rows differ from a valid call in one thing. 1e400 is beyond the range of a double, 30
    // February does not exist, and category names are case-sensitive. "DIR" is a placeholder,
    // because the scratch folders do not exist yet when the table is built.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"nonsense"},
        {"log"},
        {"log", "--dir"},
        {"log", "--dir", "DIR", "--colour", "red"},
        {"log", "--dir", "DIR", "extra"},
        {"log", "--dir", "DIR", "--count", "three"},
        {"log", "--dir", "DIR", "--count", "-1"},
        {"log", "--dir", "DIR", "--count", "1", "--count", "2"},
        {"log", "--dir", "DIR", "--category", "AppLifecycle"},
        {"log", "--dir", "DIR", "--severity", "fatal"},
        {"log", "--dir", "DIR", "--property", "novalue"},
        {"log", "--dir", "DIR", "--property", "=1"},
        {"log", "--dir", "DIR", "--property", "k=not json"},
        {"log", "--dir", "DIR", "--property", "k=1e400"},
        {"log", "--dir", "DIR", "--property", "k=" + std::string(100, '[') + std::string(100, ']')},
        {"log", "--dir", "DIR", "--property", "k=1", "--property", "k=2"},
        {"log", "--dir", "DIR", "--now", "2025-02-30T10:00:00"},
        {"log", "--dir", "DIR", "--now", "2025-03-01 10:00:00"},
        {"log", "--dir", "DIR", "--now", "2025-03-01T10:00:00.1234567"},
    };
    // Copied on purpose: the placeholder is replaced in place, and the table is const.
    for (auto arguments : cases) {
        testing::ScratchFolder folder;
        for (auto& argument : arguments) {
            if (argument == "DIR") {
                // Points at a subfolder that is not there yet, so a command that created it before
                // checking its arguments would show up in the listing below.
                argument = folder / "logs";
            }
        }
        const auto result = runDevtool(arguments, kEnvironment);
        const std::string label = ::testing::PrintToString(arguments);
        EXPECT_EQ(result.exitStatus, 2) << label;
        EXPECT_THAT(result.out, IsEmpty()) << label;
        EXPECT_THAT(result.err, HasSubstr("usage")) << label;
        EXPECT_THAT(filesIn(folder.path()), IsEmpty()) << label;
    }
}

// A regular file stands where the folder should be. This fails for every user, while permission
// bits would not stop a run as root. The failure is reported on stdout with exit status 1, apart
// from the usage errors with 2.
TEST(LogCommandTest, AnUnwritableFolderIsAReportedFailure) {
    testing::ScratchFolder folder;
    testing::writeText(folder / "not-a-folder", "x");
    const auto result =
        runDevtool({"log", "--dir", folder / "not-a-folder", "--now", kNow}, kEnvironment);
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_THAT(result.out, StartsWith("failure writeFailed "));
    EXPECT_EQ(readText(folder / "not-a-folder"), "x");
}

}  // namespace
}  // namespace corvane
