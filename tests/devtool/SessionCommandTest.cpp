// Board session files as a whole: the session store's own reading and writing, run as a program
// on real folders.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devtool/DevtoolProcess.h"
#include "support/ScratchFolder.h"
#include "support/TestData.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::runDevtool;
using testing::ScratchFolder;
using testing::writeText;

// Central European time: 14:05:09 local is 13:05:09 UTC on 1 March.
const std::vector<std::string> kSessionEnvironment{"TZ=CET-1CEST,M3.5.0,M10.5.0/3"};

// A session exactly as the store writes it.
const std::string kCanonical = testing::readTestData("sessions/canonical.corvane-board.json");

// Gives each test a new scratch folder with a canonical session in it, and runs the command in the
// Central European zone, one hour ahead of UTC on the dates used. That offset lets the tests tell
// local times, as in the index, from UTC ones, as in file names. The sessions folder is not
// created here; the first save has to do it.
class SessionCommandTest : public ::testing::Test {
  protected:
    // Saves kCanonical (or `from`) into the sessions folder at a local time.
    testing::ProcessResult save(const std::string& title, const std::string& now,
                                const std::string& from = {}) {
        // An empty `from` selects the fixture's own source file. The result is returned unchecked,
        // so callers must look at the exit status themselves.
        return runDevtool({"session", "save", "--dir", sessions.string(), "--title", title,
                           "--from", from.empty() ? source.string() : from, "--now", now},
                          kSessionEnvironment);
    }

    // Takes no --now: the listed times come from the index, or from a file's modification time
    // when the index does not know it.
    testing::ProcessResult recent() {
        return runDevtool({"session", "recent", "--dir", sessions.string()}, kSessionEnvironment);
    }

    // The source lies outside the sessions folder, so it does not turn up in recent lists.
    void SetUp() override { writeText(source, kCanonical); }

    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in order of declaration.
    ScratchFolder scratch;
    fs::path source = scratch / "source.json";
    fs::path sessions = scratch / "Corvane Board/Sessions";
};

// The expected text is the canonical session itself, so texts such as "3.5" and "True" must come
// out as proper values, and unknown words as whatever the canonical file holds in their place.
// Even a style that is a word instead of an object does not stop the load.
TEST_F(SessionCommandTest, LoadReadsAnOlderHandWrittenFileAndPrintsWhatTheStoreWouldWrite) {
    // No version, numbers as texts, the old "kind" word, a UTC time, unknown words.
    writeText(scratch / "old.json", R"({"background_mode": "blackboard", "current_tool": "text",
      "items": [
        {"id": "s1", "created_at": "2025-03-01T13:05:09.123456Z", "tool": "pen",
         "style": {"argb_color": "4278190335", "thickness": "3.5", "opacity": 0.85,
                   "brush_preset_id": "pressure-pen", "brush_kind": "felt"},
         "type": "stroke",
         "samples": [
           {"x": 10, "y": "20.5", "timestamp": "2025-03-01T14:05:09.2", "pressure": "0.5",
            "pressure_available": "True", "device_kind": "pen", "tilt_x": 12},
           {"x": 11, "y": 21.5, "timestamp": "2025-03-01T14:05:09.216001",
            "device_kind": "trackball", "azimuth": "north"}]},
        {"id": "t1", "created_at": "2025-03-01T14:06:00", "tool": "text", "style": "plain",
         "kind": "text", "anchor": {"x": 5, "y": 6}, "text": "Agenda", "font_size": 18}]})");

    const auto result =
        runDevtool({"session", "load", (scratch / "old.json").string()}, kSessionEnvironment);

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The one time written in UTC stays in UTC; the others are local as they were.
    std::string expected = kCanonical;
    const std::string local = R"("created_at": "2025-03-01T14:05:09.123456")";
    // Must stop the test when the text is absent, since replacing at npos would throw.
    ASSERT_NE(expected.find(local), std::string::npos);
    // 14:05:09 in CET and 13:05:09Z are the same instant, but the store keeps the zone form it
    // read, so the printed text differs here.
    expected.replace(expected.find(local), local.size(),
                     R"("created_at": "2025-03-01T13:05:09.123456Z")");
    // A file without a version is reported as "migrated"; one of the current version says
    // "loaded".
    EXPECT_EQ(result.out, "migrated items=2 background=blackboard tool=text\n" + expected);
}

// Follows one session through save, index, load and recent. The index keeps the title with its
// outer spaces trimmed, while the file name also gets "-" for the colon and the slash.
TEST_F(SessionCommandTest, SaveWritesTheSessionFileAndIndexThatLoadAndRecentReadBack) {
    const auto saved = save("  Q3: plan/notes ", "2025-03-01T14:05:09.123");

    // The stamp is in UTC and has whole seconds only: 14:05:09.123 local becomes 130509Z.
    const fs::path file = sessions / "Q3- plan-notes-20250301T130509Z.corvane-board.json";
    ASSERT_EQ(saved.exitStatus, 0) << saved.err;
    EXPECT_EQ(saved.out, "saved " + file.string() + "\n");
    // The source is already in the store's own form, so reading and writing it again must not
    // change a byte.
    EXPECT_EQ(readText(file), kCanonical);
    // The id is the save time in microseconds since 1970: 1740834309 seconds and 123 milliseconds
    // give 1740834309123000. The saved_at value stays local and has no zone mark. The comparison
    // is exact, so a newline at the end of the index would fail it.
    EXPECT_EQ(readText(sessions / "recent-sessions.json"), R"({
  "schema_version": 1,
  "entries": [
    {
      "id": "1740834309123000",
      "title": "Q3: plan/notes",
      "path": ")" + file.string() + R"(",
      "saved_at": "2025-03-01T14:05:09.123"
    }
  ]
})");
    // Nothing but the session and the index may remain, so a temporary file left by a save would
    // fail here.
    EXPECT_EQ(scratch.entries(sessions),
              (std::set<std::string>{file.filename().string(), "recent-sessions.json"}));

    const auto loaded = runDevtool({"session", "load", file.string()}, kSessionEnvironment);
    EXPECT_EQ(loaded.exitStatus, 0) << loaded.err;
    EXPECT_EQ(loaded.out, "loaded items=2 background=blackboard tool=text\n" + kCanonical);

    const auto listed = recent();
    EXPECT_EQ(listed.exitStatus, 0) << listed.err;
    // A count comes first, then one line per session with title, path and time separated by tabs.
    EXPECT_EQ(listed.out,
              "recent 1\nQ3: plan/notes\t" + file.string() + "\t2025-03-01T14:05:09.123\n");
}

// File names resolve only whole seconds, so .100 and .900 lead to the same name. The second save
// replaces the file and takes over its index entry instead of adding another.
TEST_F(SessionCommandTest, TwoSavesInOneSecondLeaveOneFileAndOneEntry) {
    ASSERT_EQ(save("plan", "2025-03-01T14:05:09.100").exitStatus, 0);
    // A session without items makes it possible to tell which of the two saves is in the file.
    writeText(scratch / "empty.json", R"({"schema_version": 1, "items": []})");
    ASSERT_EQ(save("plan", "2025-03-01T14:05:09.900", (scratch / "empty.json").string()).exitStatus,
              0);

    const fs::path file = sessions / "plan-20250301T130509Z.corvane-board.json";
    EXPECT_EQ(scratch.entries(sessions),
              (std::set<std::string>{file.filename().string(), "recent-sessions.json"}));
    // The first 16 characters reach just past the item count: 0 items means the second save's
    // content won, as the canonical session has 2.
    EXPECT_EQ(runDevtool({"session", "load", file.string()}, kSessionEnvironment).out.substr(0, 16),
              "loaded items=0 b");
    EXPECT_EQ(recent().out, "recent 1\nplan\t" + file.string() + "\t2025-03-01T14:05:09.900\n");
}

// The index holds the 20 newest saves, but the list also takes in session files found in the
// folder, so the 21st is still shown.
TEST_F(SessionCommandTest, TwentyOneSavesKeepTwentyIndexEntriesButListAllFiles) {
    for (int i = 0; i < 21; ++i) {
        // Seconds need two digits in --now: 3 becomes "03". Each save gets a second of its own,
        // and so a file of its own.
        const std::string second = (i < 10 ? "0" : "") + std::to_string(i);
        ASSERT_EQ(save("talk " + std::to_string(i), "2025-03-01T14:05:" + second).exitStatus, 0);
    }
    // The forgotten oldest file is dated by its modification time; date it like its save.
    const fs::path oldest = sessions / "talk 0-20250301T130500Z.corvane-board.json";
    // The first element is the access time and the second the modification time. 1740834300 is
    // 13:05:00 UTC, which is 14:05:00 local.
    const timespec times[2] = {{1740834300, 0}, {1740834300, 0}};
    // Without this the file would carry the real time of the test run and could be listed ahead of
    // saves made at the fake times.
    ASSERT_EQ(::utimensat(AT_FDCWD, oldest.c_str(), times, 0), 0);

    const auto index = nlohmann::json::parse(readText(sessions / "recent-sessions.json"));
    ASSERT_EQ(index["entries"].size(), 20u);
    EXPECT_EQ(index["entries"][0]["title"], "talk 20");
    // Entries run from newest to oldest, so "talk 1" is last and "talk 0" is the one pushed out.
    EXPECT_EQ(index["entries"][19]["title"], "talk 1");

    const auto listed = recent();
    ASSERT_EQ(listed.exitStatus, 0) << listed.err;
    EXPECT_TRUE(listed.out.starts_with("recent 21\ntalk 20\t")) << listed.out;
    // For a file that the index has forgotten, the title is the file name without its stamp, and
    // the time has milliseconds, here .000.
    EXPECT_TRUE(listed.out.ends_with("talk 0\t" + oldest.string() + "\t2025-03-01T14:05:00.000\n"))
        << listed.out;
}

// Covers files the index does not know: one copied in by hand without a stamp in its name, and one
// whose entry is lost with the damaged index.
TEST_F(SessionCommandTest, ACopiedFileIsListedByItsNameAndACorruptIndexIsReplaced) {
    ASSERT_EQ(save("first", "2025-03-01T14:05:09").exitStatus, 0);
    const fs::path first = sessions / "first-20250301T130509Z.corvane-board.json";
    fs::copy_file(source, sessions / "holiday.corvane-board.json");
    // Modification times as if the files had been written at the fake clock's times.
    const timespec firstTimes[2] = {{1740834309, 0}, {1740834309, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, first.c_str(), firstTimes, 0), 0);
    // 1740830000 is 11:53:20 UTC, so 12:53:20 local, and the 500000000 nanoseconds show up as .500
    // in the list.
    const timespec times[2] = {{1740830000, 0}, {1740830000, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (sessions / "holiday.corvane-board.json").c_str(), times, 0),
              0);
    // The array is never closed, so this is not valid JSON. It has to be written after the save,
    // which writes an index of its own.
    writeText(sessions / "recent-sessions.json", "[\"not an index\"");

    // The corrupt index reads as empty: both files are listed by their names.
    EXPECT_EQ(recent().out, "recent 2\nfirst\t" + first.string() +
                                "\t2025-03-01T14:05:09.000\nholiday\t" +
                                (sessions / "holiday.corvane-board.json").string() +
                                "\t2025-03-01T12:53:20.500\n");

    // The next save replaces it without reporting anything.
    const auto saved = save("second", "2025-03-01T14:10:00");
    EXPECT_EQ(saved.exitStatus, 0);
    EXPECT_EQ(saved.out.find("indexFailure"), std::string::npos);
    const auto index = nlohmann::json::parse(readText(sessions / "recent-sessions.json"));
    // The new index starts from nothing and holds only the new save; the older files are not added
    // to it.
    ASSERT_EQ(index["entries"].size(), 1u);
    EXPECT_EQ(index["entries"][0]["title"], "second");
    // One session comes from the index and two from the folder, which makes 3.
    EXPECT_TRUE(recent().out.starts_with("recent 3\nsecond\t"));
}

// The title holds path separators and a tab. Both are changed for the file name, but the title
// itself is stored as given.
TEST_F(SessionCommandTest, AHostileTitleCannotLeaveTheSessionsFolder) {
    const auto saved = save("../../../escaped\tname", "2025-03-01T14:05:09");
    ASSERT_EQ(saved.exitStatus, 0) << saved.err;
    // Each slash becomes "-" and the tab a space. Without separators the dots are ordinary
    // characters of a single file name, so the path stays directly inside the sessions folder.
    EXPECT_EQ(
        saved.out,
        "saved " +
            (sessions / "..-..-..-escaped name-20250301T130509Z.corvane-board.json").string() +
            "\n");
    EXPECT_EQ(scratch.entries(), (std::set<std::string>{"Corvane Board", "source.json"}));
    // The title is kept as given, and printed on one line.
    EXPECT_TRUE(
        recent().out.starts_with("recent 1\n../../../escaped\\tname\t" + sessions.string()));
}

// One command line with its expected outcome. The cases are built when the tests are registered,
// before there is a scratch folder, so paths can only be given in the "@" form.
struct FailureCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits only.
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the scratch folder
    std::string fileContent;             // written to @/file.json first, when not empty
    // 1 for a reported failure, 2 for a usage error, and 0 for the case that is not a failure at
    // all: listing a folder that does not exist.
    int exitStatus;
    std::string out;  // exact stdout, or its start when ending in "..."
};

class SessionCommandFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Prepares the folder, fills in the paths, runs the command and then compares the output and the
// folder's entries with what was there before.
TEST_P(SessionCommandFailureTest, ReportsTheFailureOrTheUsageError) {
    ScratchFolder scratch;
    // A regular file that some cases pass where a folder is expected.
    writeText(scratch / "notafolder", "x");
    if (!GetParam().fileContent.empty()) {
        writeText(scratch / "file.json", GetParam().fileContent);
    }
    std::vector<std::string> arguments;
    for (std::string argument : GetParam().arguments) {
        // Only a leading "@" is replaced, and the rest is kept: "@/file.json" becomes a path
        // inside the folder, and "@" alone is the folder itself.
        if (argument.starts_with("@")) {
            argument = scratch.path().string() + argument.substr(1);
        }
        arguments.push_back(argument);
    }
    // Taken after the preparations, so the prepared files count as already there and only what the
    // command adds or removes shows as a difference.
    const auto before = scratch.entries();

    const auto result = runDevtool(arguments, kSessionEnvironment);

    EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.out << result.err;
    const std::string& expected = GetParam().out;
    if (expected.ends_with("...")) {
        // Cuts off the three dots and compares only the start, for messages that go on with a path
        // or the parser's own words.
        EXPECT_TRUE(result.out.starts_with(expected.substr(0, expected.size() - 3))) << result.out;
    } else {
        EXPECT_EQ(result.out, expected);
    }
    // Usage errors are explained on stderr; their cases expect stdout to be empty.
    if (GetParam().exitStatus == 2) {
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_EQ(scratch.entries(), before);  // nothing written on any failure
}

// The lambda at the end names each test after its case. In loadBrokenJson the text is 10
// characters long, so the parser meets its end at column 11. In loadHugeNumber the number is
// refused although it belongs to an unknown key, since 1e400 does not fit a double. Cases with
// status 2 that name @/file.json do have that file, so the command line alone is at fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionCommandFailureTest,
    ::testing::Values(
        FailureCase{"loadMissing",
                    {"session", "load", "@/none.json"},
                    "",
                    1,
                    "failure fileMissing Session file does not exist.\n"},
        FailureCase{"loadArray",
                    {"session", "load", "@/file.json"},
                    "[]",
                    1,
                    "failure invalidJson Session JSON root must be an object.\n"},
        FailureCase{"loadBrokenJson",
                    {"session", "load", "@/file.json"},
                    "{\"items\": ",
                    1,
                    "failure invalidJson parse error at line 1, column 11..."},
        FailureCase{"loadHugeNumber",
                    {"session", "load", "@/file.json"},
                    "{\"items\": [], \"x\": 1e400}",
                    1,
                    "failure invalidJson Session file holds an unreadable number: number "
                    "overflow parsing '1e400'\n"},
        FailureCase{"loadNewerVersion",
                    {"session", "load", "@/file.json"},
                    "{\"schema_version\": 2, \"items\": []}",
                    1,
                    "failure decodeFailed Session schema_version 2 is newer than supported "
                    "version 1.\n"},
        FailureCase{"loadDuplicateIds",
                    {"session", "load", "@/file.json"},
                    R"({"items": [
                      {"id": "a", "created_at": "2025-03-01T10:00:00", "tool": "numberedMarker",
                       "type": "numbered_marker", "center": {"x": 1, "y": 1}, "number": 1,
                       "radius": 9},
                      {"id": "a", "created_at": "2025-03-01T10:00:00", "tool": "numberedMarker",
                       "type": "numbered_marker", "center": {"x": 1, "y": 1}, "number": 2,
                       "radius": 9}]})",
                    1,
                    "failure decodeFailed Session contains duplicate annotation identifiers.\n"},
        FailureCase{
            "loadFolder", {"session", "load", "@"}, "", 1, "failure readFailed Cannot read ..."},
        FailureCase{
            "saveIntoAFile",
            {"session", "save", "--dir", "@/notafolder", "--title", "t", "--from", "@/file.json"},
            "{\"items\": []}",
            1,
            "failure writeFailed Cannot create folder ..."},
        FailureCase{"saveFromMissing",
                    {"session", "save", "--dir", "@/s", "--title", "t", "--from", "@/none.json"},
                    "",
                    1,
                    "failure fileMissing Session file does not exist.\n"},
        FailureCase{"recentOfAFile",
                    {"session", "recent", "--dir", "@/notafolder"},
                    "",
                    1,
                    "failure readFailed Cannot list ..."},
        FailureCase{
            "recentOfMissingFolder", {"session", "recent", "--dir", "@/none"}, "", 0, "recent 0\n"},
        FailureCase{"saveWithoutTitle",
                    {"session", "save", "--dir", "@/s", "--from", "@/file.json"},
                    "{}",
                    2,
                    ""},
        FailureCase{"saveBadNow",
                    {"session", "save", "--dir", "@/s", "--title", "t", "--from", "@/file.json",
                     "--now", "2025-02-30T10:00:00"},
                    "{}",
                    2,
                    ""},
        FailureCase{"loadTwoFiles", {"session", "load", "@/a", "@/b"}, "", 2, ""},
        FailureCase{"unknownVerb", {"session", "delete"}, "", 2, ""}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

}  // namespace
}  // namespace corvane
