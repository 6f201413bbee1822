// Saves must survive the process dying at any moment and a disk that is full: every file is
// then the complete previous one or the complete new one, and staging files do not pile up.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "json/JsonDocument.h"
#include "support/ScratchFolder.h"
#include "toolkit/async/ManualExecutor.h"
#include "workflow/FileBoardSessionStore.h"
#include "workflow/FileBoardSettingsStore.h"
#include "workflow/SaveLoopLayout.h"

extern char** environ;

namespace corvane {
namespace {

using testing::SaveLoopLayout;
using testing::ScratchFolder;

constexpr int kKills = 250;
// A kill waits for a number of finished saves, then for a delay: counting saves rather than time
// keeps the kills spread over before, between and inside writes on a machine of any speed or
// load (a round of three saves takes a few milliseconds, hundreds on a busy machine).
constexpr int kMaxSavesBeforeKill = 3;
constexpr int kMaxKillDelayMicros = 10'000;
// A run that dies inside a write leaves its staging file until the next successful write in that
// folder removes it; a few runs in a row may die before one succeeds.
constexpr std::size_t kMaxLeftoverStagingFiles = 6;

struct KillMoment {
    int savesFirst = 0;  // "settings G" and "session G" lines said after "ready"
    std::chrono::microseconds delay{0};
};

struct SaveLoopRun {
    std::map<std::string, std::int64_t> lastAnnounced;  // "settings" / "session" -> generation
    int exitStatus = 0;
};

// Starts the save loop and kills it at `kill`, or lets it finish when `kill` is none.
SaveLoopRun runSaveLoop(const std::filesystem::path& root, std::int64_t firstGeneration,
                        std::optional<KillMoment> kill, std::int64_t saves = -1) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> arguments{CORVANE_SAVE_LOOP, root.string(),
                                       std::to_string(firstGeneration)};
    if (saves >= 0) {
        arguments.push_back(std::to_string(saves));
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, CORVANE_SAVE_LOOP, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        ADD_FAILURE() << "cannot start the save loop: " << std::strerror(spawned);
        return {};
    }

    std::string said;
    char buffer[4096];
    const auto readSome = [&] {
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got > 0) {
            said.append(buffer, static_cast<std::size_t>(got));
        }
        return got > 0 || (got < 0 && errno == EINTR);
    };
    if (kill) {
        // "ready" and each finished save end a line.
        const auto lines = [&] { return std::count(said.begin(), said.end(), '\n'); };
        while (lines() < 1 + kill->savesFirst && readSome()) {
        }
        std::this_thread::sleep_for(kill->delay);
        ::kill(child, SIGKILL);
    }
    while (readSome()) {
    }
    ::close(output[0]);
    SaveLoopRun run;
    ::waitpid(child, &run.exitStatus, 0);

    std::istringstream lines(said);
    std::string what;
    std::int64_t generation = 0;
    while (lines >> what >> generation) {
        run.lastAnnounced[what] = generation;
    }
    return run;
}

std::size_t stagingFilesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        count += entry.path().filename().string().starts_with(".corvane-write-") ? 1 : 0;
    }
    return count;
}

std::optional<std::string> readIfPresent(const std::filesystem::path& file) {
    const RegularFileRead read = PosixFileSystem::instance().readRegularFile(file, 64 << 20);
    if (read.status == RegularFileRead::Status::missing) {
        return std::nullopt;
    }
    EXPECT_EQ(read.status, RegularFileRead::Status::read) << file;
    return read.bytes;
}

// What each file holds now; fails the test for a file that is not complete.
struct Generations {
    std::optional<std::int64_t> settings;
    std::optional<std::int64_t> session;
};

Generations checkFiles(const SaveLoopLayout& layout) {
    Generations found;
    if (const auto bytes = readIfPresent(layout.settingsFile())) {
        found.settings = SaveLoopLayout::settingsGeneration(*bytes);
        EXPECT_TRUE(found.settings) << "settings file is not complete:\n" << *bytes;
    }
    const FileBoardSessionStore store(layout.sessionFolder(), layout.recentIndexFile(),
                                      fixedClock(SaveLoopLayout::kSaveTime));
    if (std::filesystem::exists(layout.sessionFile())) {
        const BoardSessionLoadResult loaded = store.load(layout.sessionFile());
        EXPECT_EQ(loaded.status(), BoardSessionLoadStatus::loaded)
            << (loaded.failure() ? loaded.failure()->message() : std::string());
        found.session = SaveLoopLayout::sessionGeneration(*loaded.session());
        EXPECT_TRUE(found.session) << "session file is not complete";
    }
    if (const auto bytes = readIfPresent(layout.recentIndexFile())) {
        const JsonDocument::ParseOutcome parsed = JsonDocument::parse(*bytes);
        EXPECT_TRUE(parsed.document && parsed.document->is_object()) << "index is not complete:\n"
                                                                     << *bytes;
        if (parsed.document) {
            // The session file is written before the index that names it.
            const RecentSessionIndex index = RecentSessionIndex::decode(*bytes);
            EXPECT_EQ(index.entries().size(), 1u);
            for (const RecentSessionEntry& entry : index.entries()) {
                EXPECT_TRUE(std::filesystem::exists(entry.path())) << entry.path();
            }
        }
    }
    return found;
}

// After a kill a file holds the last generation announced in that run (or, with none, what it
// held before the run), or the one after it, whose save the kill may have interrupted after the
// rename.
void expectOldOrNew(const char* what, std::optional<std::int64_t> found,
                    std::optional<std::int64_t> before, const SaveLoopRun& run,
                    std::int64_t first) {
    const auto announced = run.lastAnnounced.find(what);
    const std::optional<std::int64_t> old =
        announced != run.lastAnnounced.end() ? std::optional(announced->second) : before;
    const std::int64_t next = old && announced != run.lastAnnounced.end() ? *old + 1 : first;
    EXPECT_TRUE(found == old || found == next)
        << what << " holds " << (found ? std::to_string(*found) : "nothing") << ", expected "
        << (old ? std::to_string(*old) : "nothing") << " or " << next;
}

TEST(CrashConsistentSaveTest, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewFile) {
    const ScratchFolder folder;
    const SaveLoopLayout layout(folder.path());
    const auto seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> savesFirst(0, kMaxSavesBeforeKill);
    std::uniform_int_distribution<int> delays(0, kMaxKillDelayMicros);

    Generations held;
    int runsWithSaves = 0;
    for (int kill = 1; kill <= kKills && !::testing::Test::HasFailure(); ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const std::int64_t first = std::int64_t{kill} * 1'000'000;
        const KillMoment moment{savesFirst(random), std::chrono::microseconds(delays(random))};
        const SaveLoopRun run = runSaveLoop(folder.path(), first, moment);
        ASSERT_TRUE(WIFSIGNALED(run.exitStatus) ||
                    (WIFEXITED(run.exitStatus) && WEXITSTATUS(run.exitStatus) == 0))
            << "the save loop failed on its own";
        runsWithSaves += run.lastAnnounced.contains("settings") ? 1 : 0;

        const Generations found = checkFiles(layout);
        expectOldOrNew("settings", found.settings, held.settings, run, first);
        expectOldOrNew("session", found.session, held.session, run, first);
        held = found;
        EXPECT_LE(stagingFilesIn(folder.path()), kMaxLeftoverStagingFiles);
        EXPECT_LE(stagingFilesIn(layout.sessionFolder()), kMaxLeftoverStagingFiles);
    }
    // Kills that all land before the first save would prove nothing.
    EXPECT_GT(runsWithSaves, kKills / 4);
    std::cout << kKills << " kills, " << runsWithSaves << " after at least one save\n";

    // A run that saves without being killed sweeps what the killed ones left.
    const SaveLoopRun clean = runSaveLoop(folder.path(), 1, std::nullopt, 2);
    ASSERT_TRUE(WIFEXITED(clean.exitStatus) && WEXITSTATUS(clean.exitStatus) == 0);
    const Generations last = checkFiles(layout);
    EXPECT_EQ(last.settings, 2);
    EXPECT_EQ(last.session, 2);
    EXPECT_EQ(stagingFilesIn(folder.path()), 0u);
    EXPECT_EQ(stagingFilesIn(layout.sessionFolder()), 0u);
}

// A small tmpfs filled to the last byte: saves fail with a reported error and every file stays
// as it was; once space is free again, saving works.
class FullDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::mount("tmpfs", folder.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=512k,mode=0700") != 0) {
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); the full-disk case needs a machine that allows mounting";
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) {
            ::umount2(folder.path().c_str(), MNT_DETACH);
        }
    }

    // Fills the disk; the filler file is removed to free it.
    void fillDisk() const {
        const int file = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        const std::vector<char> block(4096, 'x');
        for (std::size_t size = block.size(); size > 0;) {
            if (::write(file, block.data(), size) < 0) {
                ASSERT_EQ(errno, ENOSPC);
                size /= 2;  // down to the last byte that fits
            }
        }
        ::close(file);
    }

    SettingsSaveResult saveSettings(std::int64_t generation) {
        auto saved = settingsStore.save(SaveLoopLayout::settingsOf(generation));
        executor.runUntilIdle();
        return saved.peek()->value();
    }

    ScratchFolder folder;
    bool mounted = false;
    SaveLoopLayout layout{folder.path()};
    toolkit::ManualExecutor executor;
    std::shared_ptr<InMemoryDiagnosticLogger> log = std::make_shared<InMemoryDiagnosticLogger>(16);
    FileBoardSettingsStore settingsStore{layout.settingsFile(), log,
                                         fixedClock(SaveLoopLayout::kSaveTime)};
    FileBoardSessionStore sessionStore{layout.sessionFolder(), layout.recentIndexFile(),
                                       fixedClock(SaveLoopLayout::kSaveTime)};
};

TEST_F(FullDiskTest, SavesFailWithAReportedErrorAndLeaveEveryFileIntact) {
    ASSERT_EQ(saveSettings(1).status, SettingsSaveStatus::saved);
    ASSERT_EQ(sessionStore.save(*SaveLoopLayout::sessionOf(1), SaveLoopLayout::kTitle).status(),
              BoardSessionSaveStatus::saved);
    const auto settingsBefore = readIfPresent(layout.settingsFile());
    const auto sessionBefore = readIfPresent(layout.sessionFile());
    const auto indexBefore = readIfPresent(layout.recentIndexFile());
    fillDisk();

    const SettingsSaveResult settings = saveSettings(2);
    EXPECT_EQ(settings.status, SettingsSaveStatus::failure);
    ASSERT_TRUE(settings.failure);
    EXPECT_EQ(settings.failure->code, SettingsFailureCode::writeFailed);
    EXPECT_NE(settings.failure->message.find(std::strerror(ENOSPC)), std::string::npos)
        << settings.failure->message;
    EXPECT_EQ(log->recentEvents(10).size(), 1u);  // the failure is in the log

    // Generation 399 has the most markers: far more than the few bytes left.
    const BoardSessionSaveResult session =
        sessionStore.save(*SaveLoopLayout::sessionOf(399), SaveLoopLayout::kTitle);
    EXPECT_EQ(session.status(), BoardSessionSaveStatus::failure);
    ASSERT_TRUE(session.failure());
    EXPECT_NE(session.failure()->message().find(std::strerror(ENOSPC)), std::string::npos)
        << session.failure()->message();

    EXPECT_EQ(readIfPresent(layout.settingsFile()), settingsBefore);
    EXPECT_EQ(readIfPresent(layout.sessionFile()), sessionBefore);
    EXPECT_EQ(readIfPresent(layout.recentIndexFile()), indexBefore);
    EXPECT_EQ(stagingFilesIn(folder.path()), 0u);
    EXPECT_EQ(stagingFilesIn(layout.sessionFolder()), 0u);

    std::filesystem::remove(folder / "filler");
    EXPECT_EQ(saveSettings(3).status, SettingsSaveStatus::saved);
    EXPECT_EQ(sessionStore.save(*SaveLoopLayout::sessionOf(3), SaveLoopLayout::kTitle).status(),
              BoardSessionSaveStatus::saved);
    EXPECT_EQ(checkFiles(layout).session, 3);
}

}  // namespace
}  // namespace corvane
