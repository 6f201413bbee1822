/*
 * Checks how board sessions are saved, loaded and listed as JSON files in one folder, with an
 * index of recent sessions beside them. Except in one test that uses a fake file system, each step
 * asks the fixture for a new store on a real scratch folder, so what one step leaves for the next
 * has to go through the disk. The fixture's clock is set by hand and decides the file names, entry
 * ids and saved times. Failures are expected as values in the results, and a parameterised suite
 * feeds unusable file contents to the load.
 */
#include "workflow/FileBoardSessionStore.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SessionTestSupport.h"
#include "json/JsonDocument.h"
#include "support/FakeFileSystem.h"
#include "support/ScratchFolder.h"
#include "workflow/BoardSessionCodec.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::FakeFileSystem;
using testing::localTime;
using testing::markerOf;
using testing::readText;
using testing::ScratchFolder;
using testing::sessionWith;
using testing::strokeOf;
using testing::writeText;

// Gives each test an empty scratch folder, a clock that stands still until the test moves it, and
// a board with one marker.
class FileBoardSessionStoreTest : public ::testing::Test {
  protected:
    // The clock lambda reads the fixture's now at the moment it is called, so a test that moves
    // now changes the stamp of the following save. Building a new store per call also means no
    // test can pass on state remembered in memory.
    FileBoardSessionStore store() {
        return FileBoardSessionStore(folder, folder / "recent-sessions.json",
                                     [this] { return now; });
    }

    // The names are in sorted order, with capitals before small letters as in ASCII. That is why
    // the first test can expect the "Q3-" file ahead of recent-sessions.json.
    std::vector<std::string> sessionFilesOnDisk() const {
        std::vector<std::string> names;
        for (const auto& name : scratch.entries(folder)) {
            names.push_back(name);
        }
        return names;
    }

    // Has to be declared before folder, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    ScratchFolder scratch;
    // Not there until the first save.
    fs::path folder = scratch / "Documents/Corvane Board/Sessions";
    // The milliseconds matter. File names carry the UTC time cut to whole seconds
    // (20250301T130509Z), while ids and saved times keep the fraction, so a mix-up between the two
    // shows up in the expected values. The hour that separates local time from UTC does the same
    // for time zones.
    Instant now = localTime("2025-03-01T14:05:09.123");  // 13:05:09.123 UTC
    BoardSessionPtr board = sessionWith({markerOf("m1")}, BoardBackgroundMode::whiteboard);
};

TEST_F(FileBoardSessionStoreTest, SaveWritesTheSessionFileAndTheIndexEntry) {
    // The outer blanks are trimmed, then the colon and the slash each become a dash in the file
    // name while the inner space stays: "  Q3: plan/notes " gives "Q3- plan-notes".
    const BoardSessionSaveResult result = store().save(*board, "  Q3: plan/notes ");

    const fs::path file = folder / "Q3- plan-notes-20250301T130509Z.corvane-board.json";
    ASSERT_EQ(result.status(), BoardSessionSaveStatus::saved);
    EXPECT_EQ(result.file(), file.string());
    EXPECT_FALSE(result.failure().has_value());
    EXPECT_FALSE(result.indexFailure().has_value());
    // The file must hold exactly what the codec makes of the board. The codec is not given the
    // title, so a title can later be found in the index or in the file name, but not in the
    // contents.
    EXPECT_EQ(readText(file), BoardSessionCodec::encode(*board));
    // The title keeps its colon and slash in the index; the id is the instant in microseconds.
    EXPECT_EQ(readText(folder / "recent-sessions.json"), R"({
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
    EXPECT_EQ(sessionFilesOnDisk(),
              (std::vector<std::string>{file.filename().string(), "recent-sessions.json"}));

    // Reads the file back through a second store. The status has to be loaded and not migrated, as
    // the file was written in the current schema.
    const BoardSessionLoadResult loaded = store().load(file);
    ASSERT_EQ(loaded.status(), BoardSessionLoadStatus::loaded);
    EXPECT_EQ(loaded.session()->items().size(), 1u);
    EXPECT_EQ(loaded.session()->backgroundMode(), BoardBackgroundMode::whiteboard);
}

TEST_F(FileBoardSessionStoreTest, ABlankTitleSavesAsUntitled) {
    const BoardSessionSaveResult result = store().save(*board, " \t ");
    EXPECT_EQ(fs::path(result.file()).filename(), "Untitled-20250301T130509Z.corvane-board.json");
    EXPECT_EQ(store().readRecentIndex().entries().at(0).title(), "Untitled");
}

TEST_F(FileBoardSessionStoreTest, HostileTitlesStayInsideTheFolder) {
    // The third title is built with an explicit length of 7 (a, NUL, slash, two dots, slash, b).
    // Without the length the string would end at the NUL and the case would shrink to a plain "a".
    for (const std::string& title : {std::string("../../outside"), std::string("/etc/passwd"),
                                     std::string("a\0/../b", 7), std::string("..")}) {
        const BoardSessionSaveResult result = store().save(*board, title);
        ASSERT_EQ(result.status(), BoardSessionSaveStatus::saved) << title;
        // Comparing the parent path shows that no slash from the title survived as a separator:
        // one that did would put the file in a subfolder or above the folder.
        EXPECT_EQ(fs::path(result.file()).parent_path(), folder) << title;
        EXPECT_TRUE(fs::is_regular_file(result.file())) << title;
    }
    // Documents is the top of the sessions path, so a second name here would mean that
    // "../../outside" had climbed out. The index still has the raw title "..", and the latest save
    // comes first although the clock did not move between the four saves.
    EXPECT_EQ(scratch.entries(), (std::set<std::string>{"Documents"}));
    EXPECT_EQ(store().readRecentIndex().entries().at(0).title(), "..");
}

TEST_F(FileBoardSessionStoreTest, TwoSavesInOneSecondReplaceTheFileAndTheEntry) {
    ASSERT_EQ(store().save(*board, "plan").status(), BoardSessionSaveStatus::saved);
    // Goes from 09.123 to 09.623, which is the same whole second. With the same title this gives
    // the same file name but a different id, 1740834309623000.
    now += std::chrono::milliseconds(500);
    const BoardSessionPtr later = sessionWith({markerOf("m1"), markerOf("m2")});
    const BoardSessionSaveResult second = store().save(*later, "plan");

    EXPECT_EQ(sessionFilesOnDisk().size(), 2u);  // one session file and the index
    EXPECT_EQ(store().load(second.file()).session()->items().size(), 2u);
    const RecentSessionIndex index = store().readRecentIndex();
    // The two saves had different ids, so a single entry shows that the path they share makes the
    // new entry take the place of the old one. The id and time below must be those of the second
    // save.
    ASSERT_EQ(index.entries().size(), 1u);
    EXPECT_EQ(index.entries()[0].id(), std::to_string(epochMicros(now)));
    EXPECT_EQ(index.entries()[0].savedAt(), now);
}

TEST_F(FileBoardSessionStoreTest, ASaveKeepsThePermissionsOfTheSessionFileAndTheIndex) {
    const BoardSessionSaveResult first = store().save(*board, "plan");
    ASSERT_EQ(first.status(), BoardSessionSaveStatus::saved);
    const fs::path index = folder / "recent-sessions.json";
    // Two different modes are used so that a mode carried over from the wrong file would be
    // noticed. The modes need care because a save puts a new file in place by renaming it, and a
    // new file does not inherit the mode of the one it replaces.
    testing::setPermissions(first.file(), 0600);
    testing::setPermissions(index, 0640);

    // The same second and title: the same file, replaced.
    const BoardSessionSaveResult second = store().save(*sessionWith({markerOf("m2")}), "plan");

    ASSERT_EQ(second.status(), BoardSessionSaveStatus::saved);
    ASSERT_EQ(second.file(), first.file());
    // Proves that the contents really were replaced. Otherwise a save that wrote nothing would
    // pass the permission checks below.
    EXPECT_EQ(store().load(second.file()).session()->items().at(0)->id(), "m2");
    EXPECT_EQ(testing::permissionsOf(second.file()), 0600u);
    EXPECT_EQ(testing::permissionsOf(index), 0640u);
}

TEST_F(FileBoardSessionStoreTest, TheIndexKeepsTwentyButTheListShowsEveryFile) {
    std::string firstFile;
    // Makes 21 saves, "talk 0" to "talk 20", one more than the index holds. The clock moves a
    // second after each, so the order by time is clear and "talk 0" is the one dropped.
    for (int i = 0; i < 21; ++i) {
        const BoardSessionSaveResult saved = store().save(*board, "talk " + std::to_string(i));
        ASSERT_EQ(saved.status(), BoardSessionSaveStatus::saved);
        // utimensat takes the access time first and the modification time second, and both are set
        // to the fake time in whole seconds. Left alone, the file would carry the real time of the
        // test run, and the listing, which falls back on the file time for sessions missing from
        // the index, would not put it last.
        if (i == 0) {
            // Dated like a real save at the fake clock's time, once the index forgets it.
            const timespec times[2] = {{epochMicros(now) / 1'000'000, 0},
                                       {epochMicros(now) / 1'000'000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, saved.file().c_str(), times, 0), 0);
            firstFile = saved.file();
        }
        now += std::chrono::seconds(1);
    }
    const RecentSessionIndex index = store().readRecentIndex();
    ASSERT_EQ(index.entries().size(), 20u);
    EXPECT_EQ(index.entries().front().title(), "talk 20");
    EXPECT_EQ(index.entries().back().title(), "talk 1");

    const RecentSessionsResult listed = store().recentSessions();
    ASSERT_TRUE(listed.succeeded());
    ASSERT_EQ(listed.index().entries().size(), 21u);
    EXPECT_EQ(listed.index().entries().front().title(), "talk 20");
    // The oldest is no longer in the index: its title and time come from the file.
    const RecentSessionEntry& oldest = listed.index().entries().back();
    // The title is taken from the file name without its stamp and suffix: "talk
    // 0-20250301T130509Z.corvane-board.json" gives "talk 0". With no index entry there is no
    // stored id either, so the path serves as the id.
    EXPECT_EQ(oldest.title(), "talk 0");
    EXPECT_EQ(oldest.path(), firstFile);
    EXPECT_EQ(oldest.id(), firstFile);
}

TEST_F(FileBoardSessionStoreTest, ACorruptIndexIsReplacedAtTheNextSaveWithoutAFailure) {
    fs::create_directories(folder);
    writeText(folder / "recent-sessions.json", "{\"entries\": [ broken");
    // An index that cannot be parsed reads as an empty one and raises nothing. The save then
    // starts from that empty list, which is why "fresh" is the single entry afterwards.
    EXPECT_TRUE(store().readRecentIndex().entries().empty());

    const BoardSessionSaveResult result = store().save(*board, "fresh");
    EXPECT_EQ(result.status(), BoardSessionSaveStatus::saved);
    EXPECT_FALSE(result.indexFailure().has_value());
    const RecentSessionIndex index = store().readRecentIndex();
    ASSERT_EQ(index.entries().size(), 1u);
    EXPECT_EQ(index.entries()[0].title(), "fresh");
}

TEST_F(FileBoardSessionStoreTest, TheListMergesTheIndexWithTheFilesActuallyThere) {
    // The colon is there on purpose: the file name has a dash in its place, so finding "known:
    // talk" in the listing proves that the title came from the index.
    ASSERT_EQ(store().save(*board, "known: talk").status(), BoardSessionSaveStatus::saved);
    const fs::path known = store().readRecentIndex().entries().at(0).path();

    // A file copied in by hand, dated by its modification time.
    const fs::path copied = folder / "holiday.corvane-board.json";
    fs::copy_file(known, copied);
    // The modification time is 1700000000 s plus 250000000 ns, a quarter of a second, so the
    // listing has to report 1700000000250000 microseconds. A listing that kept whole seconds would
    // fail. The time lies before the fixture's clock, which places this file second.
    const timespec times[2] = {{1700000000, 0}, {1700000000, 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, copied.c_str(), times, 0), 0);

    // Things that must not be listed: a link to a file outside the folder, a folder with the
    // suffix, other files, and index entries without a file (also one pointing outside).
    writeText(scratch / "secret.corvane-board.json", "{}");
    // The target exists and is a regular file, so following the link would make it look like a
    // session. The dangling link below covers the case where following it fails, which must not
    // fail the whole listing.
    fs::create_symlink(scratch / "secret.corvane-board.json", folder / "link.corvane-board.json");
    fs::create_symlink(scratch / "missing", folder / "dangling.corvane-board.json");
    fs::create_directory(folder / "folder.corvane-board.json");
    writeText(folder / "notes.json", "{}");
    writeText(folder / ".corvane-write-1-1.tmp", "");
    // Starts from the index the store wrote, so the entry for the known session stays and the two
    // bad ones are added behind it. Their year, 2030, would put them at the top of the list if
    // they were not dropped.
    nlohmann::ordered_json index =
        nlohmann::ordered_json::parse(store().readRecentIndex().encode());
    index["entries"].push_back({{"id", "gone"},
                                {"title", "deleted"},
                                {"path", (folder / "deleted.corvane-board.json").string()},
                                {"saved_at", "2030-01-01T00:00:00"}});
    // This path leads to a file that exists, so a check for existence alone would let the entry
    // through. It has to be dropped for lying outside the folder.
    index["entries"].push_back({{"id", "out"},
                                {"title", "outside"},
                                {"path", (scratch / "secret.corvane-board.json").string()},
                                {"saved_at", "2030-01-01T00:00:00"}});
    writeText(folder / "recent-sessions.json", JsonDocument::encode(index));

    const RecentSessionsResult listed = store().recentSessions();
    ASSERT_TRUE(listed.succeeded()) << listed.failure()->message();
    ASSERT_EQ(listed.index().entries().size(), 2u);
    const RecentSessionEntry& first = listed.index().entries()[0];
    EXPECT_EQ(first.title(), "known: talk");
    EXPECT_EQ(first.path(), known.string());
    EXPECT_EQ(first.savedAt(), now);
    EXPECT_EQ(first.id(), std::to_string(epochMicros(now)));
    const RecentSessionEntry& second = listed.index().entries()[1];
    EXPECT_EQ(second.title(), "holiday");
    EXPECT_EQ(second.path(), copied.string());
    EXPECT_EQ(second.id(), copied.string());
    EXPECT_EQ(epochMicros(second.savedAt()), 1700000000250000);
}

TEST_F(FileBoardSessionStoreTest, AMissingFolderListsTheIndexAsReadAndSaveCreatesIt) {
    const RecentSessionsResult listed = store().recentSessions();
    ASSERT_TRUE(listed.succeeded());
    EXPECT_TRUE(listed.index().entries().empty());
    // Listing must not create the folder as a side effect; that is left to the save.
    EXPECT_FALSE(fs::exists(folder));

    EXPECT_EQ(store().save(*board, "first").status(), BoardSessionSaveStatus::saved);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(FileBoardSessionStoreTest, AFolderThatIsAFileFailsSaveAndListingAsValues) {
    // Creates the parents only, then puts a regular file where the folder should be. Creating the
    // folder and reading it as a directory must both fail, even when the tests run with full
    // privileges.
    fs::create_directories(folder.parent_path());
    writeText(folder, "not a folder");

    const BoardSessionSaveResult saved = store().save(*board, "plan");
    ASSERT_EQ(saved.status(), BoardSessionSaveStatus::failure);
    EXPECT_EQ(saved.failure()->code(), BoardSessionStoreFailureCode::writeFailed);
    EXPECT_NE(saved.failure()->message().find(folder.string()), std::string::npos);
    // A failed save still reports the path it was aiming for, so callers must look at the status
    // before they use file(). The index has no failure of its own here, as the session file failed
    // first.
    EXPECT_EQ(saved.file(), (folder / "plan-20250301T130509Z.corvane-board.json").string());
    EXPECT_FALSE(saved.indexFailure().has_value());

    const RecentSessionsResult listed = store().recentSessions();
    ASSERT_FALSE(listed.succeeded());
    EXPECT_EQ(listed.failure()->code(), BoardSessionStoreFailureCode::readFailed);
    EXPECT_NE(listed.failure()->message().find("Not a directory"), std::string::npos);
}

TEST_F(FileBoardSessionStoreTest, AnIndexThatCannotBeWrittenLeavesTheSaveSaved) {
    // Must be declared before the store, which goes on using it in both calls below. The failure
    // is tied to the index path, so the rename that puts the session file in place still works.
    FakeFileSystem refusing;
    refusing.failWhen("rename", "/sessions/recent-sessions.json", std::errc::no_space_on_device);
    const FileBoardSessionStore onFake(
        "/sessions", "/sessions/recent-sessions.json", [this] { return now; }, refusing);
    const BoardSessionSaveResult result = onFake.save(*board, "plan");

    ASSERT_EQ(result.status(), BoardSessionSaveStatus::saved);
    EXPECT_FALSE(result.failure().has_value());
    ASSERT_TRUE(result.indexFailure().has_value());
    EXPECT_EQ(result.indexFailure()->code(), BoardSessionStoreFailureCode::writeFailed);
    EXPECT_NE(result.indexFailure()->message().find("No space left on device"), std::string::npos);
    EXPECT_TRUE(refusing.files.contains(result.file()));
    // No index and no temporary file left behind; the list still finds the session.
    EXPECT_EQ(refusing.pathsUnder("/sessions"), std::set<std::string>{result.file()});
    // With no index written, the title has to come from the file name
    // "plan-20250301T130509Z.corvane-board.json".
    EXPECT_EQ(onFake.recentSessions().index().entries().at(0).title(), "plan");
}

TEST_F(FileBoardSessionStoreTest, ANumberThatIsNotFiniteIsRefusedInsteadOfWrittenAsNull) {
    ASSERT_EQ(store().save(*board, "good").status(), BoardSessionSaveStatus::saved);
    // Kept to compare byte for byte later: a refused save must not touch the index, not even to
    // rewrite it.
    const std::string indexBefore = readText(folder / "recent-sessions.json");

    // JSON has no way to write NaN, and the JSON library would turn it into null without an error.
    // The save therefore has to find such a number itself and fail before a file appears.
    const auto stroke =
        strokeOf("s1", {InkInputSample(0, std::numeric_limits<double>::quiet_NaN(), 1.0, now, 1.0,
                                       false, InputDeviceKind::mouse)});
    const BoardSessionSaveResult result = store().save(*sessionWith({stroke}), "bad");

    ASSERT_EQ(result.status(), BoardSessionSaveStatus::failure);
    EXPECT_EQ(result.failure()->code(), BoardSessionStoreFailureCode::writeFailed);
    EXPECT_FALSE(fs::exists(result.file()));
    EXPECT_EQ(readText(folder / "recent-sessions.json"), indexBefore);
}

// One unusable file and the failure expected for it. The name becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
struct LoadCase {
    const char* name;
    std::string content;  // written to the file
    BoardSessionStoreFailureCode code;
    const char* message;  // the whole message, or (ending in "...") its start
};

// Takes the folder, clock and store() from the fixture and adds GetParam() for the current case.
class FileBoardSessionStoreLoadTest : public FileBoardSessionStoreTest,
                                      public ::testing::WithParamInterface<LoadCase> {};

TEST_P(FileBoardSessionStoreLoadTest, FailsWithTheCodeAndMessageAndAnEmptyBoard) {
    fs::create_directories(folder);
    const fs::path file = folder / "x.corvane-board.json";
    writeText(file, GetParam().content);

    const BoardSessionLoadResult result = store().load(file);

    ASSERT_EQ(result.status(), BoardSessionLoadStatus::failure);
    EXPECT_EQ(result.failure()->code(), GetParam().code);
    const std::string expected = GetParam().message;
    // Drops the three dots and compares the start only. This serves messages whose tail is the
    // JSON library's wording or holds the scratch path, which changes from run to run.
    if (expected.ends_with("...")) {
        EXPECT_TRUE(
            result.failure()->message().starts_with(expected.substr(0, expected.size() - 3)))
            << result.failure()->message();
    } else {
        EXPECT_EQ(result.failure()->message(), expected);
    }
    // A failed load still hands out a session, an empty board, so callers can use session()
    // without a null check.
    EXPECT_TRUE(result.session()->items().empty());
}

using Code = BoardSessionStoreFailureCode;

// The codes follow the stage that fails. Bytes that are not UTF-8 (C0 AF) are a readFailed, before
// parsing starts; bad syntax, a root that is no object, 1e400 (a double ends near 1.8e308) and
// 100000 nested brackets against a limit of 64 are invalidJson; valid JSON with a newer version or
// a bad item is decodeFailed. The text of brokenJson has 11 characters, so its error is at column
// 12.
INSTANTIATE_TEST_SUITE_P(
    Files, FileBoardSessionStoreLoadTest,
    ::testing::Values(
        LoadCase{"arrayRoot", "[]", Code::invalidJson, "Session JSON root must be an object."},
        LoadCase{"brokenJson", "{\"items\": [", Code::invalidJson,
                 "parse error at line 1, column 12: syntax error..."},
        LoadCase{"emptyFile", "", Code::invalidJson, "parse error at line 1, column 1..."},
        LoadCase{"loneSurrogate", R"({"items": [], "title": "\ud800"})", Code::invalidJson,
                 "parse error at line 1, column 25: syntax error while parsing value - "
                 "surrogate U+D800 must be followed by a low surrogate (U+DC00 to U+DFFF)"},
        LoadCase{"numberBeyondDouble", R"({"schema_version": 1, "items": [], "x": 1e400})",
                 Code::invalidJson,
                 "Session file holds an unreadable number: number overflow parsing '1e400'"},
        LoadCase{"nestedTooDeep", std::string(100000, '[') + std::string(100000, ']'),
                 Code::invalidJson, "JSON nesting is deeper than 64 levels."},
        LoadCase{"newerVersion", R"({"schema_version": 2, "items": []})", Code::decodeFailed,
                 "Session schema_version 2 is newer than supported version 1."},
        LoadCase{"badItem", R"({"items": [{"id": "a"}]})", Code::decodeFailed,
                 "Session item payload is invalid."},
        LoadCase{"notUtf8", "{\"items\": [], \"t\": \"\xC0\xAF\"}", Code::readFailed,
                 "Cannot read ..."}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return param.param.name; });

TEST_F(FileBoardSessionStoreTest, LoadRefusesWhatIsNotAReadableFile) {
    // The folder itself does not exist yet, so this also shows that a missing parent counts as a
    // missing file and not as a read error.
    const BoardSessionLoadResult missing = store().load(folder / "none.corvane-board.json");
    EXPECT_EQ(missing.failure()->code(), Code::fileMissing);
    EXPECT_EQ(missing.failure()->message(), "Session file does not exist.");

    fs::create_directories(folder / "dir.corvane-board.json");
    const BoardSessionLoadResult directory = store().load(folder / "dir.corvane-board.json");
    EXPECT_EQ(directory.failure()->code(), Code::readFailed);
    EXPECT_NE(directory.failure()->message().find("Is a directory"), std::string::npos);

    // A pipe is refused at once instead of waiting for a writer that never comes.
    const fs::path pipe = folder / "pipe.corvane-board.json";
    // Opening a pipe for reading normally blocks until something opens it for writing, so a store
    // without a guard would hang the test here and not fail it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const BoardSessionLoadResult fromPipe = store().load(pipe);
    EXPECT_EQ(fromPipe.failure()->code(), Code::readFailed);
    // Nor is it listed.
    EXPECT_TRUE(store().recentSessions().index().entries().empty());

    // A path with a NUL is not cut short into the name of another, readable file.
    writeText(folder / "real.corvane-board.json", R"({"items": []})");
    // The name has 23 characters, then the NUL and ".png", 28 in all. System calls stop at the NUL
    // and would open the real file, which is valid, so a cut path would show up as a successful
    // load.
    const BoardSessionLoadResult cut =
        store().load(folder / std::string("real.corvane-board.json\0.png", 28));
    EXPECT_EQ(cut.failure()->code(), Code::readFailed);

    // Nor is a file beyond the size limit (sparse here, so it costs no disk).
    const fs::path huge = folder / "huge.corvane-board.json";
    writeText(huge, "{}");
    // One byte over the limit, the smallest size that must be refused.
    fs::resize_file(huge, FileBoardSessionStore::kMaxSessionFileBytes + 1);
    const BoardSessionLoadResult tooLarge = store().load(huge);
    EXPECT_EQ(tooLarge.failure()->code(), Code::readFailed);
    EXPECT_NE(tooLarge.failure()->message().find("larger than"), std::string::npos);
}

TEST_F(FileBoardSessionStoreTest, LoadReportsAnOlderFileAsMigrated) {
    fs::create_directories(folder);
    writeText(folder / "old.corvane-board.json",
              R"({"items": [], "background_mode": "blackboard"})");
    const BoardSessionLoadResult result = store().load(folder / "old.corvane-board.json");
    // The file has no schema_version, which marks it as older than version 1. It loads with its
    // background kept, and the status differs from loaded so that callers can tell.
    EXPECT_EQ(result.status(), BoardSessionLoadStatus::migrated);
    EXPECT_EQ(result.session()->backgroundMode(), BoardBackgroundMode::blackboard);
}

}  // namespace
}  // namespace corvane
