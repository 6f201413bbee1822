/*
 * Starts the runtime settings on a fake file system, a fake hotkey host and a fixed clock, then
 * checks what is recorded and what is left on disk. Starting loads the settings file and registers
 * the hotkeys. Problems on that way end up in the initial result and the event log, and a settings
 * object is still returned. A test therefore prepares the host and the files first, calls
 * initialize, and reads the results afterwards.
 */
#include "app/runtime/RuntimeSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controllers/FakeHotkeyService.h"
#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "support/FakeFileSystem.h"
#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

using testing::FakeFileSystem;
using testing::FakeHotkeyService;
using Json = nlohmann::ordered_json;

// This is 2025-06-15 15:06:40 UTC, the time that appears in the name of the file kept aside below.
const Instant kNow{std::chrono::seconds(1'750'000'000)};

class RuntimeSettingsTest : public ::testing::Test {
  protected:
    // The settings folder exists from the start. The body runs after all the members are built, so
    // paths and files can be used here although they are declared further down.
    RuntimeSettingsTest() { files->folders.insert(settingsFolder()); }

    std::string settingsFolder() const {
        return std::filesystem::path(paths.settingsFile()).parent_path().string();
    }

    // Runs the executor until the start is done. Answers of the host and file contents have to be
    // in place before this call, since the load and the registrations happen within it.
    std::shared_ptr<const RuntimeSettings> initialize() {
        auto future = RuntimeSettings::initialize(logger, host, paths, files, fixedClock(kNow));
        executor.runUntilIdle();
        EXPECT_TRUE(future.isReady());
        return future.peek()->value();
    }

    // name → properties of the events recorded so far, in order.
    std::vector<std::pair<std::string, Json>> events() const {
        // The events are copied, so a list taken once does not grow with later ones.
        std::vector<std::pair<std::string, Json>> events;
        for (const auto& event : logger->recentEvents(200)) {
            events.emplace_back(event.name(), Json(event.properties()));
        }
        return events;
    }

    toolkit::ManualExecutor executor;
    std::shared_ptr<InMemoryDiagnosticLogger> logger =
        std::make_shared<InMemoryDiagnosticLogger>(200);
    std::shared_ptr<FakeHotkeyService> host = std::make_shared<FakeHotkeyService>();
    std::shared_ptr<FakeFileSystem> files = std::make_shared<FakeFileSystem>();
    RuntimeStoragePaths paths{ProcessEnvironment{{{"HOME", "/home/p"}}, "/"}};
};

TEST_F(RuntimeSettingsTest, EveryRegistrationAttemptIsRecordedWithoutItsKeys) {
    // Only undo is refused. The other actions keep the default answer of the fake, as the first
    // recorded event shows.
    host->registerAnswers[HotkeyAction::undo] = [] {
        return FakeHotkeyService::RegisterAnswer::failed(
            FakeHotkeyService::failure(NativeFailureCode::permissionDenied),
            CapabilityState::permissionRequired);
    };

    const auto settings = initialize();

    const auto& initial = settings->initialResult();
    EXPECT_EQ(initial.failure, SettingsOperationFailure::registrationFailed);
    ASSERT_TRUE(initial.registration);
    EXPECT_TRUE(initial.registration->permissionRequired);
    // By index: 0 to 16 are the first attempts, 17 is the registration failure, 18 to 34 are the
    // attempts of the restore and 35 is its failure, which makes 36.
    const auto recorded = events();
    // Seventeen attempts, the failure, the seventeen of the restore, which the host refuses
    // the same way.
    ASSERT_EQ(recorded.size(), 36u);
    EXPECT_EQ(recorded.back().second, Json::parse(R"({"code": "nativeRestoreFailed"})"));
    EXPECT_FALSE(initial.hotkeysRegistered);
    EXPECT_EQ(recorded[0].first, RuntimeSettings::kRegistrationEvent);
    // The whole object is compared, so an extra property, such as the key combination, would fail
    // the check.
    EXPECT_EQ(recorded[0].second, Json::parse(R"({"action": "boardToggle", "registered": true,
                                                  "capability": "supported"})"));
    EXPECT_EQ(recorded[15].second, Json::parse(R"({"action": "undo", "registered": false,
                              "capability": "permissionRequired",
                              "failureCode": "permissionDenied"})"));
    EXPECT_EQ(recorded[17].first, SettingsController::kOperationFailedEvent);
    EXPECT_EQ(recorded[17].second, Json::parse(R"({"code": "registrationFailed"})"));
    const auto severities = logger->recentEvents(200);
    EXPECT_EQ(severities[0].category(), DiagnosticCategory::hotkey);
    EXPECT_EQ(severities[0].severity(), DiagnosticSeverity::info);
    EXPECT_EQ(severities[15].severity(), DiagnosticSeverity::warning);
}

TEST_F(RuntimeSettingsTest, AnUnreadableFileIsKeptAsideBeforeTheFirstSaveReplacesIt) {
    const std::string file = paths.settingsFile();
    // The text breaks off in the middle of a name, so it cannot be parsed as JSON.
    files->files[file] = R"({"background_mode": 2, "pen_thick)";

    const auto settings = initialize();

    EXPECT_EQ(settings->initialResult().failure, SettingsOperationFailure::loadFailed);
    // A file that cannot be loaded does not stop the hotkeys from being registered.
    EXPECT_TRUE(settings->initialResult().hotkeysRegistered);
    EXPECT_EQ(files->pathsUnder(settingsFolder()), std::set<std::string>{file})
        << "loading touches nothing";

    // The patch sets the pen thickness alone. This save is the first write, and so the moment at
    // which the broken file has to be moved out of the way.
    auto saved = settings->saveDrawingPreferences()(DrawingPreferencesPatch({.penThickness = 6.0}));
    executor.runUntilIdle();
    ASSERT_TRUE(saved.isReady());
    EXPECT_EQ(saved.peek()->value().failure, std::nullopt);

    // The suffix is the fixed clock in UTC, which makes the name predictable: 1,750,000,000
    // seconds gives 20250615T150640Z.
    const std::string aside = file + ".unreadable-20250615T150640Z";
    EXPECT_EQ(files->pathsUnder(settingsFolder()), (std::set<std::string>{file, aside}));
    // The old text is kept exactly as it was, so what the user had can still be recovered by hand.
    EXPECT_EQ(files->files.at(aside), R"({"background_mode": 2, "pen_thick)");
    EXPECT_EQ(Json::parse(files->files.at(file)).at("pen_thickness"), 6.0);
}

}  // namespace
}  // namespace corvane
