/*
 * Runs the application's start-up from end to end in virtual time, with a fake host and in-memory
 * files. A test prepares host answers and environment variables in StartupHarness, calls run, and
 * then drives the executor, since the returned future becomes ready only as queued work is run.
 * The resulting bootstrap's callbacks are then used the way the board page would use them.
 * Outcomes are read from the host's recorded calls, the log text, the printed text and the exit
 * statuses.
 */
#include "app/runtime/ApplicationStartup.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/runtime/ApplicationEntry.h"
#include "diagnostics/LogSinkHarness.h"
#include "native/support/FakeNativeHost.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::HostAnswer;
using toolkit::Map;
using toolkit::Value;

// Follows from HOME being "/home/p"; both the release log and the diagnostics snapshot are
// expected here.
constexpr const char* kLogs = "/home/p/Library/Application Support/Corvane Board/logs";

// Only nonOpaque depends on the argument. Clearing that one flag is enough to make the window
// unfit for native ink in the cases below.
Value windowState(bool complete) {
    return Value(Map{{"visible", false},
                     {"transparent", true},
                     {"nonOpaque", complete},
                     {"clearBackground", true},
                     {"layerBacked", true}});
}

// The App's world in virtual time: fake log files, a fake host on the real link whose overlay
// is a complete transparent window, an exit requester that notes the status of every quit.
struct StartupHarness : testing::LogSinkHarness {
    // Member order matters: the host is built from the link, and the link from the base's
    // executor, so each must be declared after what it uses.
    toolkit::LocalLink link{executor};
    testing::FakeNativeHost host{link.host()};
    std::vector<int> exitStatuses;
    toolkit::ExitRequester exitRequester{executor,
                                         [this](int status) { exitStatuses.push_back(status); }};
    std::string printed;

    StartupHarness() {
        // A default that a test can replace by calling answer again before start-up runs.
        host.answer("currentWindowState", HostAnswer::success(windowState(true)));
        // The host takes every hotkey, each under a registration number of its own.
        host.answer("registerGlobalHotkey", [count = 0](const Value&) mutable {
            return HostAnswer::success(Map{{"registered", true}, {"registration", ++count}});
        });
    }

    std::shared_ptr<ApplicationStartup> startup(EnvironmentVariables variables = {},
                                                std::vector<std::string> arguments = {}) {
        return ApplicationStartup::create(
            startupServices(std::move(variables), std::move(arguments)));
    }

    AppStartupServices startupServices(EnvironmentVariables variables = {},
                                       std::vector<std::string> arguments = {}) {
        variables.emplace("HOME", "/home/p");
        AppStartupServices services;
        services.arguments = std::move(arguments);
        services.environment = ProcessEnvironment{std::move(variables), "/cwd"};
        // The services hold plain pointers to members of the harness, so the harness must outlive
        // the start-up object made from them.
        services.executor = &executor;
        services.messenger = &link.app();
        services.exitRequester = &exitRequester;
        // The local variable hides the member function of the same name, hence the explicit this.
        services.diagnostics = this->services();
        services.standardOutput = [this](std::string_view text) { printed += text; };
        return services;
    }

    // The names of the logged events; the start-up's hotkey registrations only when asked.
    std::vector<std::string> loggedNames(bool withHotkeys = false) const {
        std::vector<std::string> names;
        // at throws when no log was written, so a missing log fails the test instead of looking
        // like an empty list.
        const auto& text = files->files.at(std::string(kLogs) + "/corvane-release.log");
        for (std::size_t at = 0; (at = text.find("\"name\":\"", at)) != std::string::npos;) {
            // Skips the 8 characters of "name":" to reach the value, which runs to the next quote.
            // The search then resumes from there, so the names come out in the order they were
            // logged.
            at += 8;
            names.push_back(text.substr(at, text.find('"', at) - at));
        }
        if (!withHotkeys) {
            std::erase(names, "hotkey.registration");
        }
        return names;
    }
};

TEST(ApplicationStartupTest, BuildsTheBootstrapRecordsTheStartAndWritesTheSnapshot) {
    StartupHarness harness;
    const auto startup = harness.startup();
    const auto built = startup->run().future();
    harness.executor.runUntilIdle();
    ASSERT_TRUE(built.isReady());
    ASSERT_TRUE(built.peek()->hasValue());
    const auto& bootstrap = *built.peek()->value();

    EXPECT_EQ(bootstrap.logger, startup->diagnostics()->logger());
    EXPECT_EQ(bootstrap.logDiagnostics.runtimeDiagnosticsPath,
              std::string(kLogs) + "/runtime-diagnostics.json");
    EXPECT_EQ(bootstrap.defaultBoardExportPath,
              "/home/p/Documents/Corvane Board/Exports/corvane-board.png");
    EXPECT_FALSE(bootstrap.nativeCompositorInk);
    EXPECT_EQ(bootstrap.initialRecordingHud, RecordingHudState{});
    // No settings file: the defaults, their hotkeys taken by the host before the probe.
    EXPECT_EQ(bootstrap.initialSettings.failure, std::nullopt);
    EXPECT_TRUE(bootstrap.initialSettings.hotkeysRegistered);
    EXPECT_EQ(bootstrap.initialSettings.settings, BoardSettings());
    const auto calls = harness.host.methods();
    // Seventeen registrations and one probe make 18 calls. The assertion stops the test here if
    // there are fewer, because the next lines index up to position 17.
    ASSERT_GE(calls.size(), 18u);
    EXPECT_EQ(std::count(calls.begin(), calls.begin() + 17, "registerGlobalHotkey"), 17);
    EXPECT_EQ(calls[17], "currentWindowState");

    harness.settle();
    // The probe's info event is below what the release profile keeps.
    std::vector<std::string> expected(17, "hotkey.registration");
    // The list is compared exactly, so an additional event in the release log fails the test as
    // well.
    expected.insert(expected.end(), {"app.start", "runtime_diagnostics.export"});
    EXPECT_EQ(harness.loggedNames(true), expected);
    EXPECT_THAT(harness.files->files.at(std::string(kLogs) + "/corvane-release.log"),
                HasSubstr(R"("properties":{"storagePolicyVersion":1,"logProfile":"release"})"));
    EXPECT_TRUE(harness.files->files.contains(std::string(kLogs) + "/runtime-diagnostics.json"));
    EXPECT_EQ(harness.printed, "");
    EXPECT_TRUE(harness.exitStatuses.empty());
}

TEST(ApplicationStartupTest, ASnapshotThatCannotBeWrittenIsLoggedWithoutTheHomeFolder) {
    StartupHarness harness;
    harness.files->failWhen("createFolders", "/home/p/plainfile", std::errc::not_a_directory);
    const auto startup =
        harness.startup({{"CORVANE_RUNTIME_DIAGNOSTICS_PATH", "/home/p/plainfile/snap.json"}});
    const auto built = startup->run().future();
    harness.executor.runUntilIdle();
    harness.settle();
    ASSERT_TRUE(built.isReady());
    const auto& log = harness.files->files.at(std::string(kLogs) + "/corvane-release.log");
    EXPECT_THAT(log, HasSubstr(R"("reason":"create folder ~/plainfile: Not a directory")"));
    // Searches the whole log, so the home folder may not leak through any other event either.
    EXPECT_EQ(log.find("/home/p"), std::string::npos) << log;
}

TEST(ApplicationStartupTest, NativeCompositorInkNeedsTheOptInNoOptOutAndFullAlpha) {
    struct Case {
        const char* label;
        EnvironmentVariables environment;
        HostAnswer probeAnswer;
        bool expected;
    };
    const EnvironmentVariables optIn{{"CORVANE_ENABLE_MACOS_NATIVE_INK", "1"}};
    // The opt-in has to be exactly "1" here, as "true" leaves native ink off, and the opt-out wins
    // when both are set. A probe that fails or stays silent also turns it off, but the start-up
    // itself must still succeed.
    const Case cases[] = {
        {"no variables", {}, HostAnswer::success(windowState(true)), false},
        {"opted in", optIn, HostAnswer::success(windowState(true)), true},
        {"opted in with a word",
         {{"CORVANE_ENABLE_MACOS_NATIVE_INK", "true"}},
         HostAnswer::success(windowState(true)),
         false},
        {"opted in and out",
         {{"CORVANE_ENABLE_MACOS_NATIVE_INK", "1"}, {"CORVANE_DISABLE_MACOS_TEXTURE_INK", "1"}},
         HostAnswer::success(windowState(true)),
         false},
        {"no premultiplied alpha", optIn, HostAnswer::success(windowState(false)), false},
        {"probe fails", optIn, HostAnswer::notImplemented(), false},
        {"probe times out", optIn, HostAnswer::held(), false},
    };
    for (const auto& c : cases) {
        StartupHarness harness;
        harness.host.answer("currentWindowState", c.probeAnswer);
        const auto built = harness.startup(c.environment)->run().future();
        // The two steps add up to 2000 ms of virtual time. The held probe gets no answer at all,
        // so only a timeout within that span can make the future ready.
        harness.executor.advance(1999ms);
        harness.executor.advance(1ms);  // start-up goes on after a probe without an answer
        ASSERT_TRUE(built.isReady() && built.peek()->hasValue()) << c.label;
        EXPECT_EQ(built.peek()->value()->nativeCompositorInk, c.expected) << c.label;
    }
}

TEST(ApplicationStartupTest, ListeningToHotkeysOpensTheHostsKeySubscriptionUntilCancelled) {
    StartupHarness harness;
    const auto built = harness.startup()->run().future();
    harness.settle();
    const auto bootstrap = built.peek()->value();
    EXPECT_EQ(harness.host.keySubscription(), std::nullopt) << "start-up listens to nothing";

    // The handler does nothing because the test looks at the host's side. The subscription is kept
    // in a variable so that it can be cancelled below.
    auto subscription = bootstrap->hotkeyEvents.listen([](const AppHotkeyEvent&) {});
    harness.executor.runUntilIdle();
    // The request reaches the host through the executor, which is why it must run before the
    // host's state is read, both here and after the cancel.
    ASSERT_TRUE(harness.host.keySubscription().has_value());
    EXPECT_GT(*harness.host.keySubscription(), 0);

    subscription.cancel();
    harness.executor.runUntilIdle();
    EXPECT_EQ(harness.host.keySubscription(), std::nullopt);
}

// The board page only sees the callbacks: which host calls they make depends on start-up's
// decision about native ink, and a pointer switch must keep the window as the page last left it.
TEST(ApplicationStartupTest, TheWindowCallbacksDriveTheHostWithTheInkLayerOnlyWithNativeInk) {
    struct Case {
        const char* label;
        EnvironmentVariables environment;
        std::vector<std::string> hide;
    };
    // The hide lists give host calls in exact order. With native ink, the ink layer is hidden
    // before the window is configured, and its state is read back last.
    const Case cases[] = {
        {"native ink off", {}, {"configureOverlay"}},
        {"native ink on",
         {{"CORVANE_ENABLE_MACOS_NATIVE_INK", "1"}},
         {"setNativeInkRenderTargetVisible", "configureOverlay", "setAlwaysOnTop",
          "currentNativeInkRenderTargetState"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartupHarness harness;
        for (const char* method : {"configureOverlay", "setClickThrough", "setAlwaysOnTop"}) {
            harness.host.answer(method, HostAnswer::success(windowState(true)));
        }
        harness.host.answer("setInteractiveRegions", HostAnswer::success(Value(true)));
        for (const char* method :
             {"setNativeInkRenderTargetVisible", "currentNativeInkRenderTargetState"}) {
            harness.host.answer(
                method,
                HostAnswer::success(Value(Map{{"visible", true}, {"surfaceInitialized", true}})));
        }
        const auto built = harness.startup(c.environment)->run().future();
        harness.settle();
        const auto bootstrap = built.peek()->value();
        // Drops the calls made during start-up, so the comparison below sees just those caused by
        // hiding the board.
        harness.host.clearCalls();

        const auto hidden = bootstrap->setBoardVisible(false);
        harness.executor.runUntilIdle();
        EXPECT_EQ(hidden.peek()->value(), true);
        EXPECT_EQ(harness.host.methods(), c.hide);
        harness.host.clearCalls();

        // Comes after the hide on purpose: the window configuration sent now must still carry
        // visible as false.
        const auto switched = bootstrap->setPointerModeEnabled(true);
        harness.executor.runUntilIdle();
        EXPECT_EQ(switched.peek()->value(), true);
        const auto configured = harness.host.callsOf("configureOverlay");
        // Guards back(), which is undefined on an empty list. The last configuration is the one
        // examined, since it decides how the window ends up.
        ASSERT_FALSE(configured.empty());
        const Value* visible = configured.back().arguments.asMap()->find("visible");
        // Both lookups return pointers, null when the entry is absent or isn't a boolean, so they
        // are checked before being dereferenced.
        ASSERT_TRUE(visible != nullptr && visible->asBool() != nullptr);
        EXPECT_FALSE(*visible->asBool()) << "a pointer switch showed the hidden board";
    }
}

TEST(ApplicationStartupTest, RecordingCallbacksReachTheHostAndTheBadge) {
    StartupHarness harness;
    const auto built = harness.startup()->run().future();
    harness.settle();
    const auto bootstrap = built.peek()->value();
    std::vector<RecordingHudState> badge;
    // Listening begins before the recording is started, so that the badge list catches the failed
    // state.
    const auto subscription = bootstrap->recordingHudStates.listen(
        [&badge](const RecordingHudState& state) { badge.push_back(state); });

    // This host answers no recording call: the start ends in a failed status.
    const auto started = bootstrap->startRecording(RecordingStartOptions{});
    harness.settle();
    ASSERT_TRUE(started.isReady());
    // The future still holds a value: a recording that can't start is reported through the badge,
    // not as an error of the call. The folder for recordings and the display query show that the
    // attempt got past its preparation.
    EXPECT_TRUE(started.peek()->hasValue());
    EXPECT_TRUE(harness.files->folders.contains("/home/p/Movies/Corvane Board Recordings"));
    EXPECT_FALSE(harness.host.callsOf("getDisplayTopology").empty());
    ASSERT_EQ(badge.size(), 1U);
    EXPECT_EQ(badge[0].phase, RecordingHudPhase::failed);

    // Nothing records: stop asks nothing of the host and the badge stays.
    bootstrap->stopRecording();
    harness.settle();
    // Together with the unchanged badge count, this shows that stopping while idle has no visible
    // effect.
    EXPECT_TRUE(harness.host.callsOf("stopRecording").empty());
    EXPECT_EQ(badge.size(), 1U);
}

TEST(ApplicationStartupTest, ExitRequestsRecordTheShutdownOnceThenQuit) {
    StartupHarness harness;
    // Start-up runs on the object after run() returns, so the test keeps it.
    const auto startup = harness.startup();
    const auto built = startup->run().future();
    harness.settle();
    const auto bootstrap = built.peek()->value();

    // The page's exit control and a termination signal, one right after the other.
    bootstrap->requestApplicationExit();
    // Both requests are made before the executor runs, so they overlap; they must merge into a
    // single quit with status 0.
    harness.exitRequester.requestExit();
    harness.executor.runUntilIdle();
    EXPECT_THAT(harness.exitStatuses, ElementsAre(0));
    // A request after the quit must not add a second app.shutdown to the log, which is checked by
    // the exact list below.
    bootstrap->requestApplicationExit();
    harness.settle();
    EXPECT_THAT(harness.loggedNames(),
                ElementsAre("app.start", "runtime_diagnostics.export", "app.shutdown"));
}

// A launcher or a script must not take a failed start for success, whether or not there was
// a log to tell of it.
TEST(ApplicationStartupTest, AFailureWhileShowingTheRootViewIsLoggedAndEndsTheProcessWithStatus1) {
    StartupHarness harness;
    const auto startup = harness.startup();
    // The view callback throws only once the bootstrap exists, so the log is already open and can
    // take the error. The failure must be recorded before the shutdown, in that order.
    runApplicationEntry(
        startup, [](std::shared_ptr<const AppBootstrap>) { throw std::runtime_error("no view"); },
        harness.exitRequester);
    harness.settle();
    EXPECT_THAT(harness.exitStatuses, ElementsAre(1));
    EXPECT_THAT(harness.loggedNames(), ElementsAre("app.start", "runtime_diagnostics.export",
                                                   "app.start_failed", "app.shutdown"));
    EXPECT_THAT(harness.files->files.at(std::string(kLogs) + "/corvane-release.log"),
                HasSubstr(R"("severity":"error","recordedAt")"));
}

TEST(ApplicationStartupTest, AFailureBeforeTheLogExistsGoesToStandardErrorAndEndsWithStatus1) {
    StartupHarness harness;
    auto services = harness.startupServices();
    // The diagnostics read the clock first of all, for the log file's name.
    services.diagnostics.clock = []() -> Instant { throw std::runtime_error("no clock"); };
    // The throwing clock is set before create takes the services, so the failure strikes while the
    // diagnostics are being built.
    const auto startup = ApplicationStartup::create(std::move(services));
    bool shown = false;
    ::testing::internal::CaptureStderr();
    runApplicationEntry(
        startup, [&shown](std::shared_ptr<const AppBootstrap>) { shown = true; },
        harness.exitRequester);
    harness.settle();
    // The exception's own text ends the message. With no logger to write to, this is the single
    // place the reason appears.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Corvane Board could not start: no clock\n");
    EXPECT_EQ(startup->diagnostics(), nullptr);
    // The view callback must be skipped entirely, as there is no bootstrap to hand it.
    EXPECT_FALSE(shown);
    EXPECT_THAT(harness.exitStatuses, ElementsAre(1));
    EXPECT_TRUE(harness.files->files.empty()) << "a log was written after all";
}

TEST(ApplicationStartupTest, TheSnapshotCopyGoesToStandardOutputWhenAsked) {
    StartupHarness harness;
    const auto startup = harness.startup({{"CORVANE_RUNTIME_DIAGNOSTICS_STDOUT", "1"}});
    // The future is dropped, since this test cares only about what start-up prints and writes.
    startup->run();
    harness.settle();
    // The printed copy must match the file byte for byte between the two marker lines. No newline
    // is added before the end marker, so any line break there has to come from the snapshot's own
    // text.
    EXPECT_EQ(harness.printed,
              "CORVANE_RUNTIME_DIAGNOSTICS_BEGIN\n" +
                  harness.files->files.at(std::string(kLogs) + "/runtime-diagnostics.json") +
                  "CORVANE_RUNTIME_DIAGNOSTICS_END\n");
}

}  // namespace
}  // namespace corvane
