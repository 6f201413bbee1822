/*
 * Checks how board settings are loaded from and saved to one JSON file, and which diagnostic
 * events are recorded on the way. Loads and saves return futures, so the fixture's helpers start
 * one, run the executor until it is idle and then take the result. A store remembers whether its
 * last load failed: the next save then first moves the unreadable file aside under a dated name,
 * so its contents are not lost. Tests of that rule must therefore load and save through the same
 * store. A fake file system supplies the disk errors, and a real scratch folder serves the other
 * cases.
 */
#include "workflow/FileBoardSettingsStore.h"

#include <gtest/gtest.h>

#include <limits>

#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "support/FakeFileSystem.h"
#include "support/ScratchFolder.h"
#include "toolkit/async/ManualExecutor.h"
#include "workflow/SettingsFileCodec.h"

namespace corvane {
namespace {

using testing::FakeFileSystem;
using testing::readText;
using testing::ScratchFolder;
using testing::writeText;
using Json = nlohmann::ordered_json;

// This is 2025-06-15 15:06:40 UTC. It is the timestamp expected on failure events and also the
// source of the stamp in the names of files moved aside.
const Instant kNow{std::chrono::seconds(1'750'000'000)};

// Shares one executor, one event log and one scratch folder among the stores a test makes.
class FileBoardSettingsStoreTest : public ::testing::Test {
  protected:
    // The store receives the log that history points to at this moment, so a test that wants a new
    // log must assign history before it calls this. A fake file system passed in has to outlive
    // the store.
    FileBoardSettingsStore makeStore(const std::filesystem::path& file,
                                     FileSystem& fileSystem = PosixFileSystem::instance()) {
        return FileBoardSettingsStore(file, history, fixedClock(kNow), fileSystem);
    }

    // Runs the load to its end on the test's own thread, so no test has to wait or sleep. A future
    // that is not ready once the executor is idle means that the work got stuck.
    SettingsLoadResult load(FileBoardSettingsStore& store) {
        auto future = store.load();
        executor.runUntilIdle();
        // EXPECT is used because ASSERT works only in functions that return void.
        EXPECT_TRUE(future.isReady());
        return future.peek()->value();
    }
    SettingsSaveResult save(FileBoardSettingsStore& store, const BoardSettings& settings) {
        auto future = store.save(settings);
        executor.runUntilIdle();
        EXPECT_TRUE(future.isReady());
        return future.peek()->value();
    }

    // Asks for up to 10 events although one is expected, so that a surplus event is seen and not
    // cut off. The properties must be exactly the code and the message of the failure returned to
    // the caller, so log and result cannot drift apart. A failed ASSERT leaves this helper only,
    // not the test that called it.
    void expectOneFailureEvent(const char* name, const SettingsFailure& failure) {
        const auto events = history->recentEvents(10);
        ASSERT_EQ(events.size(), 1u);
        const auto& event = events.front();
        EXPECT_EQ(event.category(), DiagnosticCategory::settings);
        EXPECT_EQ(event.name(), name);
        EXPECT_EQ(event.severity(), DiagnosticSeverity::warning);
        EXPECT_EQ(event.timestamp(), kNow);
        DiagnosticProperties expected;
        expected.emplace("code", std::string(settingsFailureCodeName(failure.code)));
        expected.emplace("message", failure.message);
        EXPECT_EQ(Json(event.properties()), Json(expected));
    }

    toolkit::ManualExecutor executor;
    std::shared_ptr<InMemoryDiagnosticLogger> history =
        std::make_shared<InMemoryDiagnosticLogger>(100);
    ScratchFolder folder;
};

TEST_F(FileBoardSettingsStoreTest, MissingFileGivesTheDefaultsWithoutAnEvent) {
    auto store = makeStore(folder / "settings" / "settings.json");
    const auto result = load(store);
    EXPECT_EQ(result.status, SettingsLoadStatus::defaultsUsed);
    EXPECT_EQ(result.settings, BoardSettings());
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(history->size(), 0u);
    // The settings folder was missing too and must stay so: a load reads and creates nothing.
    EXPECT_TRUE(folder.entries().empty());
}

TEST_F(FileBoardSettingsStoreTest, AFolderAtThePathIsNoSettingsFile) {
    std::filesystem::create_directory(folder / "settings.json");
    auto store = makeStore(folder / "settings.json");
    // A directory is treated like a missing file, with the defaults and no event, and not as a
    // failed read.
    EXPECT_EQ(load(store).status, SettingsLoadStatus::defaultsUsed);
    EXPECT_EQ(history->size(), 0u);
}

TEST_F(FileBoardSettingsStoreTest, EmptyObjectLoadsAsTheDefaults) {
    writeText(folder / "settings.json", "{}");
    auto store = makeStore(folder / "settings.json");
    const auto result = load(store);
    // The settings equal the defaults here as well, so the status alone tells a file that sets
    // nothing from a file that is not there.
    EXPECT_EQ(result.status, SettingsLoadStatus::loaded);
    EXPECT_EQ(result.settings, BoardSettings());
    EXPECT_FALSE(result.failure);
}

TEST_F(FileBoardSettingsStoreTest, BadFilesFailWithDefaultsAnEventAndTheFileUntouched) {
    // Covers contents that must not be used even in part: the cut-off object starts with a valid
    // ink_opacity, yet the result has to be all defaults. An empty file is an error, unlike a
    // missing one. Bytes that are not UTF-8 (a lone E9) and a number too large for a double
    // (1e400) count as readFailed, while syntax, nesting and a root that is no object count as
    // invalidJson. A null message stands for wording that is not checked.
    const struct {
        std::string bytes;
        SettingsFailureCode code;
        const char* message;  // exact, when fixed
    } cases[] = {
        {"[]", SettingsFailureCode::invalidJson, "Settings JSON root must be an object."},
        {"null", SettingsFailureCode::invalidJson, "Settings JSON root must be an object."},
        {"", SettingsFailureCode::invalidJson, nullptr},
        {R"({"ink_opacity": 0.5, "hotkeys": {"pen_hot)", SettingsFailureCode::invalidJson, nullptr},
        {"{\"ink_opacity\": 0.5, \"x\": \"caf\xE9\"}", SettingsFailureCode::readFailed, nullptr},
        {R"({"display_index": 1e400})", SettingsFailureCode::readFailed, nullptr},
        {"{\"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}",
         SettingsFailureCode::invalidJson, nullptr},
    };
    for (const auto& c : cases) {
        // Shows the first 40 bytes only, as the nested case is more than 10000 characters long.
        SCOPED_TRACE(c.bytes.substr(0, 40));
        ScratchFolder scratch;
        const auto file = scratch / "settings.json";
        writeText(file, c.bytes);
        // A new log for each case keeps the count at one event. It has to be in place before
        // makeStore hands it to the store.
        history = std::make_shared<InMemoryDiagnosticLogger>(100);
        auto store = makeStore(file);

        const auto result = load(store);

        EXPECT_EQ(result.status, SettingsLoadStatus::failure);
        EXPECT_EQ(result.settings, BoardSettings());
        ASSERT_TRUE(result.failure);
        EXPECT_EQ(result.failure->code, c.code);
        if (c.message) {
            EXPECT_EQ(result.failure->message, c.message);
        }
        expectOneFailureEvent(FileBoardSettingsStore::kLoadFailedEvent, *result.failure);
        // The file must be unchanged and alone in its folder: moving it aside is the job of a
        // later save, and no copy or temporary file may appear during a load.
        EXPECT_EQ(readText(file), c.bytes);
        EXPECT_EQ(scratch.entries(), std::set<std::string>{"settings.json"});
    }
}

TEST_F(FileBoardSettingsStoreTest, UnreadableAndOversizedFilesFailAsReadFailed) {
    FakeFileSystem faulty;
    faulty.folders.insert("/settings");
    faulty.files["/settings/settings.json"] = "{}";
    // No error is named, and the check below expects the text for EIO. That text is taken from the
    // system's error category, so the test does not depend on the platform's wording.
    faulty.failWhen("readRegularFile", "/settings/settings.json");
    auto unreadable = makeStore("/settings/settings.json", faulty);
    const auto result = load(unreadable);
    EXPECT_EQ(result.status, SettingsLoadStatus::failure);
    EXPECT_EQ(result.failure->code, SettingsFailureCode::readFailed);
    EXPECT_NE(result.failure->message.find(std::error_code(EIO, std::generic_category()).message()),
              std::string::npos);

    const auto file = folder / "settings.json";
    writeText(file, "{}");
    // Grows the file to one byte over the limit. It still begins with a valid "{}", so a store
    // that read only the start would wrongly accept it.
    std::filesystem::resize_file(file, FileBoardSettingsStore::kMaxFileBytes + 1);
    auto store = makeStore(file);
    const auto large = load(store);
    EXPECT_EQ(large.status, SettingsLoadStatus::failure);
    EXPECT_EQ(large.failure->code, SettingsFailureCode::readFailed);
}

TEST_F(FileBoardSettingsStoreTest, SaveCreatesTheFolderAndLoadsBackEqual) {
    // Neither of the two folders above the file exists yet, so the save has to create both.
    const auto file = folder / "Corvane Board" / "settings" / "settings.json";
    auto store = makeStore(file);
    // Begins with a map that holds a key of its own and then sets named fields on top, so the
    // settings that go through the file come from both sources.
    const auto settings =
        BoardSettings::fromJsonMap(Json::parse(R"({"later_feature": {"on": true}})"))
            .copyWith({.backgroundMode = 1,
                       .preferredDisplayId = "HDMI-1",
                       .inkColor = 0xFF0000FF,
                       .brushPresetId = "pencil"});

    const auto saved = save(store, settings);

    EXPECT_EQ(saved.status, SettingsSaveStatus::saved);
    EXPECT_FALSE(saved.failure);
    // One name in the folder means that the temporary file of the save is gone.
    EXPECT_EQ(folder.entries(file.parent_path()), std::set<std::string>{"settings.json"});
    // The codec returns a variant of text or failure. std::get throws if it holds the failure, so
    // an encoding error cannot pass unnoticed here.
    EXPECT_EQ(readText(file), std::get<std::string>(SettingsFileCodec::encode(settings)));
    const auto loaded = load(store);
    EXPECT_EQ(loaded.status, SettingsLoadStatus::loaded);
    EXPECT_EQ(loaded.settings, settings);
    EXPECT_EQ(history->size(), 0u);
}

TEST_F(FileBoardSettingsStoreTest, ASaveKeepsThePermissionsTheFileWasGiven) {
    const auto file = folder / "settings" / "settings.json";
    auto store = makeStore(file);
    ASSERT_EQ(save(store, BoardSettings()).status, SettingsSaveStatus::saved);
    // Tightens the mode between two saves. The second save renames a new file over this one, so it
    // has to carry 0600 over by itself or the settings would get the default mode again.
    testing::setPermissions(file, 0600);

    ASSERT_EQ(save(store, BoardSettings().copyWith({.inkColor = 0xFF00FF00})).status,
              SettingsSaveStatus::saved);

    EXPECT_EQ(testing::permissionsOf(file), 0600u);
    // Makes sure the second save really wrote, since a save that did nothing would keep the mode
    // too.
    EXPECT_EQ(load(store).settings.inkColor(), 0xFF00FF00);
}

TEST_F(FileBoardSettingsStoreTest, FailedSavesLeaveThePreviousFileAndRecordAnEvent) {
    // Uses the plain field struct to get a NaN into the settings. JSON cannot express it, so the
    // save has to refuse it.
    BoardSettings::Fields notFinite;
    notFinite.inkOpacity = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        BoardSettings settings;
        bool failFolders, failRename;
    } cases[] = {
        {"not finite", BoardSettings(notFinite), false, false},
        {"folder", BoardSettings().copyWith({.backgroundMode = 2}), true, false},
        {"rename", BoardSettings().copyWith({.backgroundMode = 2}), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a failure set up for one case does not leak into the next.
        FakeFileSystem faulty;
        faulty.folders.insert("/settings");
        faulty.files["/settings/settings.json"] = "{\"previous\": true}";
        if (c.failFolders) {
            faulty.failWhen("createFolders", "/settings", std::errc::read_only_file_system);
        }
        if (c.failRename) {
            faulty.failWhen("rename", "", std::errc::no_space_on_device);
        }
        history = std::make_shared<InMemoryDiagnosticLogger>(100);
        auto store = makeStore("/settings/settings.json", faulty);

        const auto result = save(store, c.settings);

        EXPECT_EQ(result.status, SettingsSaveStatus::failure);
        ASSERT_TRUE(result.failure);
        EXPECT_EQ(result.failure->code, SettingsFailureCode::writeFailed);
        // The three causes differ, but each is reported as writeFailed with one event that carries
        // the same message as the result.
        expectOneFailureEvent(FileBoardSettingsStore::kSaveFailedEvent, *result.failure);
        EXPECT_EQ(faulty.files.at("/settings/settings.json"), "{\"previous\": true}");
        // After a failed rename the new text had already been written under another name. Finding
        // only settings.json shows that the leftover was removed.
        EXPECT_EQ(faulty.pathsUnder("/settings"), std::set<std::string>{"/settings/settings.json"});
    }
}

TEST_F(FileBoardSettingsStoreTest, SavingWhereTheFolderIsAFileFails) {
    // A regular file stands where the folder is needed. The save must report this and must not
    // delete or replace the file to make room.
    writeText(folder / "settings", "a file, not a folder");
    auto store = makeStore(folder / "settings" / "settings.json");
    const auto result = save(store, BoardSettings());
    EXPECT_EQ(result.status, SettingsSaveStatus::failure);
    EXPECT_EQ(result.failure->code, SettingsFailureCode::writeFailed);
    EXPECT_EQ(readText(folder / "settings"), "a file, not a folder");
}

// Built from the settings file name, ".unreadable-" and the clock's time in UTC to the second.
constexpr const char* kAside = "settings.json.unreadable-20250615T150640Z";  // kNow in UTC

TEST_F(FileBoardSettingsStoreTest, AFileThatFailedToLoadIsMovedAsideOnceBeforeTheNextSave) {
    const auto file = folder / "settings.json";
    writeText(file, "{ broken");
    // One store for the whole test, because the save below acts on what this store's own load
    // found.
    auto store = makeStore(file);
    EXPECT_EQ(load(store).status, SettingsLoadStatus::failure);
    EXPECT_EQ(folder.entries(), std::set<std::string>{"settings.json"}) << "loading moves nothing";

    const auto settings = BoardSettings().copyWith({.backgroundMode = 2});
    EXPECT_EQ(save(store, settings).status, SettingsSaveStatus::saved);

    EXPECT_EQ(folder.entries(), (std::set<std::string>{"settings.json", kAside}));
    // The old bytes are kept as they were, so a user can still repair the file by hand.
    EXPECT_EQ(readText(folder / kAside), "{ broken");
    EXPECT_EQ(load(store).settings, settings);
    const auto events = history->recentEvents(10);
    // Events come oldest first: the failed load at 0, then the move. The move is a warning
    // although the save succeeded.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name(), FileBoardSettingsStore::kMovedAsideEvent);
    EXPECT_EQ(events[1].severity(), DiagnosticSeverity::warning);
    // The property holds the bare file name without its folder.
    EXPECT_EQ(Json(events[1].properties()),
              Json::parse(R"({"movedTo": ")" + std::string(kAside) + R"("})"));

    // Only the file that failed is kept: later saves replace their own file as usual.
    EXPECT_EQ(save(store, BoardSettings()).status, SettingsSaveStatus::saved);
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"settings.json", kAside}));
    EXPECT_EQ(history->size(), 2u);
}

TEST_F(FileBoardSettingsStoreTest, MovingAsideTakesTheFirstFreeNameAndNeverReplacesOne) {
    // Both the plain dated name and the one ending in "-2" are taken, so the search has to go on
    // to "-3". The numbers start at 2, as the name without a number counts as the first.
    FakeFileSystem disk;
    disk.folders.insert("/settings");
    disk.files["/settings/settings.json"] = "[]";
    disk.files[std::string("/settings/") + kAside] = "older";
    disk.files[std::string("/settings/") + kAside + "-2"] = "older still";
    auto store = makeStore("/settings/settings.json", disk);
    EXPECT_EQ(load(store).status, SettingsLoadStatus::failure);

    EXPECT_EQ(save(store, BoardSettings()).status, SettingsSaveStatus::saved);

    EXPECT_EQ(disk.files.at(std::string("/settings/") + kAside), "older");
    EXPECT_EQ(disk.files.at(std::string("/settings/") + kAside + "-2"), "older still");
    // "[]" is the text that failed to load, as its root is not an object. Finding it here shows
    // that the right file was moved, and the two older copies above must be unchanged.
    EXPECT_EQ(disk.files.at(std::string("/settings/") + kAside + "-3"), "[]");
    EXPECT_EQ(disk.files.at("/settings/settings.json"),
              std::get<std::string>(SettingsFileCodec::encode(BoardSettings())));
}

TEST_F(FileBoardSettingsStoreTest, AFileThatCannotBeMovedAsideFailsTheSaveAndStaysAsItWas) {
    FakeFileSystem disk;
    disk.folders.insert("/settings");
    disk.files["/settings/settings.json"] = "{ broken";
    // Moving aside uses a rename that refuses to replace an existing file, a separate operation
    // from the rename that ends a save. Only the first one fails here, so the save itself could
    // have gone through.
    disk.failWhen("renameWithoutReplacing", "/settings/settings.json",
                  std::errc::permission_denied);
    auto store = makeStore("/settings/settings.json", disk);
    EXPECT_EQ(load(store).status, SettingsLoadStatus::failure);

    const auto result = save(store, BoardSettings());

    // The save has to stop here. Going on would replace the only copy of the unreadable file.
    EXPECT_EQ(result.status, SettingsSaveStatus::failure);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->code, SettingsFailureCode::writeFailed);
    EXPECT_NE(result.failure->message.find("Cannot move the unreadable settings file"),
              std::string::npos);
    const auto events = history->recentEvents(10);
    // The failed load and the failed save, and no event for a move, as none took place.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name(), FileBoardSettingsStore::kSaveFailedEvent);
    EXPECT_EQ(disk.pathsUnder("/settings"), std::set<std::string>{"/settings/settings.json"});
    EXPECT_EQ(disk.files.at("/settings/settings.json"), "{ broken");

    // The next save tries again.
    disk.clearFailures();
    // The failed save did not clear the store's note about the unreadable file, so this one moves
    // it aside first and then writes.
    EXPECT_EQ(save(store, BoardSettings()).status, SettingsSaveStatus::saved);
    EXPECT_EQ(disk.files.at(std::string("/settings/") + kAside), "{ broken");
}

TEST_F(FileBoardSettingsStoreTest, NothingIsMovedWhenTheFileWentOrTheLastLoadSucceeded) {
    FakeFileSystem disk;
    disk.folders.insert("/settings");
    disk.files["/settings/settings.json"] = "{ broken";
    auto store = makeStore("/settings/settings.json", disk);
    EXPECT_EQ(load(store).status, SettingsLoadStatus::failure);
    // The file vanishes between the load and the save. There is nothing left to move, and that
    // must not count as an error.
    disk.files.erase("/settings/settings.json");
    EXPECT_EQ(save(store, BoardSettings()).status, SettingsSaveStatus::saved);
    EXPECT_EQ(disk.pathsUnder("/settings"), std::set<std::string>{"/settings/settings.json"});

    // Second half, with the same store: a new failed load sets the note again, then a good file is
    // loaded. That success has to clear the note, or the save would move a valid file aside.
    disk.files["/settings/settings.json"] = "{ broken";
    EXPECT_EQ(load(store).status, SettingsLoadStatus::failure);
    disk.files["/settings/settings.json"] = "{}";
    EXPECT_EQ(load(store).status, SettingsLoadStatus::loaded);
    EXPECT_EQ(save(store, BoardSettings()).status, SettingsSaveStatus::saved);
    // A single name proves that "{}" was simply replaced and no dated copy was made.
    EXPECT_EQ(disk.pathsUnder("/settings"), std::set<std::string>{"/settings/settings.json"});
}

}  // namespace
}  // namespace corvane
