/*
 * Runs the application's startup against fake log files and an executor that the tests step by
 * hand, and checks what it hands on, logs and prints and how it ends the process. StartupHarness
 * supplies the services; a test starts the run, lets the executor work, then reads the event names
 * from the log file in order. runUntilIdle is enough for the bootstrap and for quitting, while the
 * tests call settle before they read the log.
 */
#include "app/ApplicationStartup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/ApplicationEntry.h"
#include "app/diagnostics/LogSinkHarness.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kLogs = "/home/p/Library/Application Support/Corvane Board/logs";

// The App's world in virtual time: fake log files, the real link with no host behind it, an
// exit requester that counts how often the process would quit.
struct StartupHarness : testing::LogSinkHarness {
    toolkit::LocalLink link{executor};
    int quits = 0;
    toolkit::ExitRequester exitRequester{executor, [this] { ++quits; }};
    std::string printed;

    // The services hold pointers into this harness, so the harness has to outlive the startup
    // object, as it does when a test declares it first.
    std::shared_ptr<ApplicationStartup> startup(EnvironmentVariables variables = {},
                                                std::vector<std::string> arguments = {}) {
        // emplace leaves an existing entry alone, so a test that passes its own HOME keeps it.
        variables.emplace("HOME", "/home/p");
        AppStartupServices services;
        services.arguments = std::move(arguments);
        services.environment = ProcessEnvironment{std::move(variables), "/cwd"};
        services.executor = &executor;
        services.messenger = &link.app();
        services.exitRequester = &exitRequester;
        // this-> is needed because the local variable named services hides the inherited method.
        services.diagnostics = this->services();
        services.standardOutput = [this](std::string_view text) { printed += text; };
        return std::make_shared<ApplicationStartup>(std::move(services));
    }

    std::vector<std::string> loggedNames() const {
        std::vector<std::string> names;
        // at throws when there is no log file yet, so the log must have been written before this
        // is called.
        const auto& text = files->files.at(std::string(kLogs) + "/corvane-release.log");
        for (std::size_t at = 0; (at = text.find("\"name\":\"", at)) != std::string::npos;) {
            // Skips the 8 characters of the search text to reach the first character of the value;
            // the next quote ends it.
            at += 8;
            names.push_back(text.substr(at, text.find('"', at) - at));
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

    harness.settle();
    EXPECT_THAT(harness.loggedNames(), ElementsAre("app.start", "runtime_diagnostics.export"));
    EXPECT_THAT(harness.files->files.at(std::string(kLogs) + "/corvane-release.log"),
                HasSubstr(R"("properties":{"storagePolicyVersion":1,"logProfile":"release"})"));
    EXPECT_TRUE(harness.files->files.contains(std::string(kLogs) + "/runtime-diagnostics.json"));
    // Nothing is printed, since the environment variable that asks for the copy is not set.
    EXPECT_EQ(harness.printed, "");
    EXPECT_EQ(harness.quits, 0);
}

TEST(ApplicationStartupTest, ExitRequestsRecordTheShutdownOnceThenQuit) {
    StartupHarness harness;
    const auto built = harness.startup()->run().future();
    harness.settle();
    const auto bootstrap = built.peek()->value();

    // The page's exit control and a termination signal, one right after the other.
    bootstrap->requestApplicationExit();
    // Both requests are made before the executor runs again, so the second one comes before the
    // process has quit; the two together must cause one quit.
    harness.exitRequester.requestExit();
    harness.executor.runUntilIdle();
    EXPECT_EQ(harness.quits, 1);
    // A request after the quit must not log a second app.shutdown; the list below has just one.
    bootstrap->requestApplicationExit();
    harness.settle();
    EXPECT_THAT(harness.loggedNames(),
                ElementsAre("app.start", "runtime_diagnostics.export", "app.shutdown"));
}

TEST(ApplicationStartupTest, AFailureWhileShowingTheRootViewIsLoggedAndEndsTheProcess) {
    StartupHarness harness;
    const auto startup = harness.startup();
    // The callback that should show the view throws instead. The error has to be logged as
    // app.start_failed ahead of the shutdown event, and the process still quits once.
    runApplicationEntry(
        startup, [](std::shared_ptr<const AppBootstrap>) { throw std::runtime_error("no view"); },
        harness.exitRequester);
    harness.settle();
    EXPECT_EQ(harness.quits, 1);
    EXPECT_THAT(harness.loggedNames(), ElementsAre("app.start", "runtime_diagnostics.export",
                                                   "app.start_failed", "app.shutdown"));
    EXPECT_THAT(harness.files->files.at(std::string(kLogs) + "/corvane-release.log"),
                HasSubstr(R"("severity":"error","recordedAt")"));
}

TEST(ApplicationStartupTest, TheSnapshotCopyGoesToStandardOutputWhenAsked) {
    StartupHarness harness;
    // The startup object and its future are both dropped at the end of this statement, so whatever
    // work is left has to run on without the caller holding either.
    harness.startup({{"CORVANE_RUNTIME_DIAGNOSTICS_STDOUT", "1"}})->run();
    harness.settle();
    EXPECT_EQ(harness.printed,
              "CORVANE_RUNTIME_DIAGNOSTICS_BEGIN\n" +
                  harness.files->files.at(std::string(kLogs) + "/runtime-diagnostics.json") +
                  "CORVANE_RUNTIME_DIAGNOSTICS_END\n");
}

}  // namespace
}  // namespace corvane
