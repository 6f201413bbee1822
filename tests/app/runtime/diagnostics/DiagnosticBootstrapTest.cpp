/*
 * Checks how diagnostics are set up from the command line and the environment, and how events
 * reach the log file until shutdown. A bootstrap is created from arguments, storage paths and the
 * services of a harness, which supplies the clock, the executor and the files. Creating it only
 * decides the profile, the paths and the destinations, while recorded events are written later as
 * the executor runs. Shutdown records one last event and waits for the flush for a limited time.
 * The log file also gets its texts with the home folder replaced.
 */
#include "app/runtime/diagnostics/DiagnosticBootstrap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/runtime/diagnostics/RuntimeDiagnosticsJsonExporter.h"
#include "diagnostics/LogSinkHarness.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Follows from the HOME that pathsWith supplies, so the two have to be changed together.
constexpr const char* kBootstrapLogs = "/home/p/Library/Application Support/Corvane Board/logs";

// emplace does not overwrite, so a HOME already among the variables would be kept.
RuntimeStoragePaths pathsWith(EnvironmentVariables variables) {
    variables.emplace("HOME", "/home/p");
    return RuntimeStoragePaths(ProcessEnvironment{std::move(variables), "/cwd"});
}

std::vector<std::string> eventNames(const FilteredDiagnosticLogger& logger) {
    std::vector<std::string> names;
    for (const auto& event : logger.recentEvents(200)) {
        names.push_back(event.name());
    }
    return names;
}

TEST(DiagnosticBootstrapTest, ArgumentsAndEnvironmentDecideProfilePathsAndDestinations) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        EnvironmentVariables environment;
        LogProfile profile;
        LogProfileSource source;
        std::vector<std::string> destinations;
        std::string snapshotPath;
    };
    // Memory and file are destinations in every case. Only stdout is optional, and it comes last.
    const std::vector<std::string> fileOnly{"memory", "file"};
    const std::vector<std::string> withStdout{"memory", "file", "stdout"};
    const std::string defaultSnapshot = std::string(kBootstrapLogs) + "/runtime-diagnostics.json";
    // The command line is asked before the environment, and the default of the build is used when
    // neither gives a profile. Names are matched without regard to case and have aliases: "DEV"
    // gives development and "debug" gives support. A blank profile or snapshot path counts as not
    // given, and a path is trimmed. The stdout switches are stricter and take only an exact "1",
    // so "1 " leaves stdout off. Either of the two switches is enough to add stdout.
    const Case cases[] = {
        {"nothing given",
         {},
         {},
         LogProfile::release,
         LogProfileSource::buildModeDefault,
         fileOnly,
         defaultSnapshot},
        {"profile in capitals on the command line",
         {"--corvane-log-profile=DEV"},
         {},
         LogProfile::development,
         LogProfileSource::commandLine,
         fileOnly,
         defaultSnapshot},
        {"command line wins over the environment",
         {"--corvane-log-profile=release"},
         {{"CORVANE_LOG_PROFILE", "support"}},
         LogProfile::release,
         LogProfileSource::commandLine,
         fileOnly,
         defaultSnapshot},
        {"blank environment profile is ignored",
         {},
         {{"CORVANE_LOG_PROFILE", "  "}},
         LogProfile::release,
         LogProfileSource::buildModeDefault,
         fileOnly,
         defaultSnapshot},
        {"environment profile",
         {},
         {{"CORVANE_LOG_PROFILE", "debug"}},
         LogProfile::support,
         LogProfileSource::environment,
         fileOnly,
         defaultSnapshot},
        {"log stdout only for exactly 1",
         {},
         {{"CORVANE_LOG_STDOUT", "true"}},
         LogProfile::release,
         LogProfileSource::buildModeDefault,
         fileOnly,
         defaultSnapshot},
        {"log stdout",
         {},
         {{"CORVANE_LOG_STDOUT", "1"}},
         LogProfile::release,
         LogProfileSource::buildModeDefault,
         withStdout,
         defaultSnapshot},
        {"snapshot stdout",
         {},
         {{"CORVANE_RUNTIME_DIAGNOSTICS_STDOUT", "1"}},
         LogProfile::release,
         LogProfileSource::buildModeDefault,
         withStdout,
         defaultSnapshot},
        {"snapshot stdout with a blank",
         {},
         {{"CORVANE_RUNTIME_DIAGNOSTICS_STDOUT", "1 "}},
         LogProfile::release,
         LogProfileSource::buildModeDefault,
         fileOnly,
         defaultSnapshot},
        {"snapshot path of spaces",
         {},
         {{"CORVANE_RUNTIME_DIAGNOSTICS_PATH", "   "}},
         LogProfile::release,
         LogProfileSource::buildModeDefault,
         fileOnly,
         defaultSnapshot},
        {"snapshot path trimmed",
         {},
         {{"CORVANE_RUNTIME_DIAGNOSTICS_PATH", " /tmp/s.json\t"}},
         LogProfile::release,
         LogProfileSource::buildModeDefault,
         fileOnly,
         "/tmp/s.json"},
    };
    for (const auto& c : cases) {
        // Each case gets its own harness, so the check for untouched files below speaks for that
        // case alone.
        testing::LogSinkHarness harness;
        const auto bootstrap =
            DiagnosticBootstrap::create(c.arguments, pathsWith(c.environment), harness.services());
        const RuntimeLogDiagnostics& log = bootstrap->logDiagnostics();
        EXPECT_EQ(log.profile, c.profile) << c.label;
        EXPECT_EQ(log.source, c.source) << c.label;
        EXPECT_EQ(log.logDestinations, c.destinations) << c.label;
        EXPECT_EQ(log.runtimeDiagnosticsPath, c.snapshotPath) << c.label;
        // Support diagnostics are on for support and development and off for release.
        EXPECT_EQ(log.supportDiagnosticsEnabled, c.profile != LogProfile::release) << c.label;
        EXPECT_EQ(log.warningReason, std::nullopt) << c.label;
        EXPECT_EQ(bootstrap->logger()->policy().profile(), c.profile) << c.label;
        EXPECT_TRUE(eventNames(*bootstrap->logger()).empty()) << c.label;
        // Creating the bootstrap must not touch the disk: the log file is named here but not
        // opened.
        EXPECT_TRUE(harness.files->calls.empty()) << c.label << ": touched a file";
    }
}

// The release log has a fixed name, while the support log carries a time stamp that tells one from
// the next.
TEST(DiagnosticBootstrapTest, LogFileIsNamedByProfileInTheLogsFolder) {
    testing::LogSinkHarness harness;
    EXPECT_EQ(DiagnosticBootstrap::create({}, pathsWith({}), harness.services())
                  ->logDiagnostics()
                  .diagnosticsLogPath,
              std::string(kBootstrapLogs) + "/corvane-release.log");
    // The harness clock reads 2025-03-01 13:05:09 UTC; the stamp is local time.
    EXPECT_THAT(DiagnosticBootstrap::create({"--corvane-log-profile=support"}, pathsWith({}),
                                            harness.services())
                    ->logDiagnostics()
                    .diagnosticsLogPath,
                MatchesRegex(".*/logs/corvane-support-2025030[12]-[0-9]{6}\\.log"));
}

TEST(DiagnosticBootstrapTest, AnUnknownProfileFallsBackToReleaseWithOneWarning) {
    testing::LogSinkHarness harness;
    const auto bootstrap = DiagnosticBootstrap::create({"--corvane-log-profile=loud"},
                                                       pathsWith({}), harness.services());
    EXPECT_EQ(bootstrap->logDiagnostics().profile, LogProfile::release);
    // The source is fallback and not commandLine, although the argument was given there, because
    // its value was not used.
    EXPECT_EQ(bootstrap->logDiagnostics().source, LogProfileSource::fallback);
    EXPECT_EQ(bootstrap->logDiagnostics().warningReason, "invalid_log_profile");
    const auto events = bootstrap->logger()->recentEvents(200);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name(), "diagnostics.log_profile_fallback");
    EXPECT_EQ(events[0].severity(), DiagnosticSeverity::warning);
    // The dumped text is compared, so the order of the properties counts too. The rejected word
    // "loud" does not appear in it.
    EXPECT_EQ(DiagnosticValue(events[0].properties()).dump(),
              R"({"reason":"invalid_log_profile","fallbackProfile":"release"})");
}

TEST(DiagnosticBootstrapTest, ShutdownIsRecordedOnceAndReachesTheFileBeforeItSettles) {
    testing::LogSinkHarness harness;
    const auto bootstrap = DiagnosticBootstrap::create({}, pathsWith({}), harness.services());
    // Both calls are made before the executor runs, so the second one arrives while the first is
    // still under way. It must join that shutdown and not record another event.
    const auto first = bootstrap->recordAppShutdown();
    const auto second = bootstrap->recordAppShutdown();
    harness.executor.runUntilIdle();
    ASSERT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());
    EXPECT_THAT(eventNames(*bootstrap->logger()), ElementsAre("app.shutdown"));
    // The file is looked up by the path that the bootstrap reports, which ties the name in the log
    // diagnostics to the file really written. A missing file makes at throw and fails the test.
    const auto& log = harness.files->files.at(bootstrap->logDiagnostics().diagnosticsLogPath);
    EXPECT_THAT(log, HasSubstr(R"("name":"app.shutdown")"));

    // A call after the shutdown has settled adds nothing either. Two seconds go past the
    // one-second limit of the flush, so a late timer would show up here.
    bootstrap->recordAppShutdown();
    harness.executor.advance(2s);
    EXPECT_THAT(eventNames(*bootstrap->logger()), ElementsAre("app.shutdown"));
}

TEST(DiagnosticBootstrapTest, InkEngineFallbacksBecomeWarnings) {
    testing::LogSinkHarness harness;
    const auto bootstrap = DiagnosticBootstrap::create({}, pathsWith({}), harness.services());
    // The two optional fields are empty and are missing from the dump below, while the sample
    // count of 0 is written. Zero is a value here and not a sign for absent.
    recordInkEngineFallback(
        *bootstrap->logger(),
        InkEngineFallbackEvent(InkEngineFallbackReason::kilnDynamicLibraryMissing, 0, std::nullopt,
                               std::nullopt, "libcorvane_ink.so: not found"),
        harness.now);
    const auto events = bootstrap->logger()->recentEvents(200);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name(), "ink_engine.fallback");
    EXPECT_EQ(events[0].category(), DiagnosticCategory::inkEngine);
    EXPECT_EQ(events[0].severity(), DiagnosticSeverity::warning);
    // The event carries the time passed in by the caller.
    EXPECT_EQ(events[0].timestamp(), harness.now);
    EXPECT_EQ(DiagnosticValue(events[0].properties()).dump(),
              R"({"reason":"kilnDynamicLibraryMissing","sampleCount":0,)"
              R"("message":"libcorvane_ink.so: not found"})");
}

// Whatever wrote a text (a system error naming a file included), the log shows the home folder
// as "~" in every event that carries a reason, a message or a path.
TEST(DiagnosticBootstrapTest, TheLogShowsTheHomeFolderAsATilde) {
    testing::LogSinkHarness harness;
    // One bootstrap serves all the cases, so their lines pile up in the same file. USERPROFILE is
    // set to have a second folder to replace, which is shown as %USERPROFILE% and not as a tilde.
    const auto bootstrap = DiagnosticBootstrap::create(
        {}, pathsWith({{"USERPROFILE", "C:\\Users\\p"}}), harness.services());
    // Builds the event through the export result itself, so the pathHint is the real one: it keeps
    // the last two parts of the path, and /home/p/snap becomes .../p/snap.
    const auto exportFailure = [&](std::string path, std::string reason) {
        return RuntimeDiagnosticsExportResult{RuntimeDiagnosticsExportStatus::failed,
                                              std::move(path), std::move(reason)}
            .toDiagnosticEvent(harness.now);
    };
    // For events whose texts are written out here or come from another type. The time is always
    // that of the harness.
    const auto warning = [&](DiagnosticCategory category, std::string name,
                             DiagnosticProperties properties) {
        return DiagnosticEvent(category, std::move(name), DiagnosticSeverity::warning, harness.now,
                               std::move(properties));
    };
    const struct {
        const char* label;
        DiagnosticEvent event;
        // The expected text is the raw JSON of the line, so the order of the properties and the
        // escaped backslash are part of it.
        std::string properties;  // as the log line writes them
    } cases[] = {
        {"a snapshot under a plain file",
         exportFailure("/home/p/plainfile/snap.json",
                       "create folder /home/p/plainfile: Not a directory"),
         R"({"status":"failed","pathHint":".../plainfile/snap.json",)"
         R"("reason":"create folder ~/plainfile: Not a directory"})"},
        {"a snapshot path that is a folder",
         exportFailure("/home/p/snap", "replace /home/p/snap: Is a directory"),
         R"({"status":"failed","pathHint":".../p/snap","reason":"replace ~/snap: Is a directory"})"},
        {"an ink engine fallback",
         warning(DiagnosticCategory::inkEngine, "ink_engine.fallback",
                 InkEngineFallbackEvent(InkEngineFallbackReason::kilnDynamicLibraryMissing, 0,
                                        std::nullopt, std::nullopt,
                                        "/home/p/lib/x.so: cannot open shared object file")
                     .toDiagnosticProperties()),
         R"({"reason":"kilnDynamicLibraryMissing","sampleCount":0,)"
         R"("message":"~/lib/x.so: cannot open shared object file"})"},
        {"a settings failure",
         warning(DiagnosticCategory::settings, "settings.load_failed",
                 {{"code", "readFailed"},
                  {"message", "Cannot read settings file '/home/p/s.json': Permission denied"}}),
         R"({"code":"readFailed","message":"Cannot read settings file '~/s.json': )"
         R"(Permission denied"})"},
        {"every occurrence, and the profile folder",
         warning(DiagnosticCategory::appLifecycle, "app.start_failed",
                 {{"message", "/home/p/a and /home/p/b, C:\\Users\\p\\c"}}),
         R"({"message":"~/a and ~/b, %USERPROFILE%\\c"})"},
        {"a text inside a list is written as it is",
         warning(DiagnosticCategory::appLifecycle, "app.start_failed",
                 {{"paths", DiagnosticValue::array({"/home/p/a"})}}),
         R"({"paths":["/home/p/a"]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The event is handed over with the full path still in it. The replacement shows in the
        // file, which is why the test reads the log and not the event.
        bootstrap->logger()->record(c.event);
        // The line has to be in the file before it is read.
        harness.settle();
        const std::string& log =
            harness.files->files.at(bootstrap->logDiagnostics().diagnosticsLogPath);
        // Finds the start of the last line. The search begins at size - 2 to skip the newline that
        // ends the log: in "a\nb\n" it starts at index 2, finds the newline at 1, and the line
        // starts at 2. With a single line nothing is found, and npos + 1 wraps to 0, the start of
        // the text. The log must not be empty, or size - 2 would wrap as well.
        const std::size_t lastLine = log.rfind('\n', log.size() - 2);
        // The closing brace and newline in the expected text show that the properties are the last
        // part of the line, with nothing following them.
        EXPECT_THAT(log.substr(lastLine + 1), HasSubstr(R"("properties":)" + c.properties + "}\n"));
    }
}

// Takes file work and never finishes it, like a disk that hangs.
class HangingLogFileWorker final : public LogFileWorker {
  public:
    // Keeps only a pointer, so the executor has to outlive the worker. In the test below the
    // harness owns it and is declared first.
    explicit HangingLogFileWorker(toolkit::Executor& executor) : executor_(&executor) {}
    // The work is dropped without being run. The promise is kept in the list, so it stays alive
    // and pending as long as the worker does.
    toolkit::Future<LogWriteResult> run(Work) override {
        promises_.emplace_back(*executor_);
        return promises_.back().future();
    }

  private:
    toolkit::Executor* executor_;
    std::vector<toolkit::Promise<LogWriteResult>> promises_;
};

TEST(DiagnosticBootstrapTest, AHungFlushReleasesTheShutdownAfterOneSecond) {
    testing::LogSinkHarness harness;
    auto services = harness.services();
    // The worker is replaced before the services are moved into the bootstrap. It uses the
    // executor of the harness, so advancing that one clock drives the limit of the shutdown.
    services.worker = std::make_shared<HangingLogFileWorker>(harness.executor);
    const auto bootstrap = DiagnosticBootstrap::create({}, pathsWith({}), std::move(services));

    const auto shutdown = bootstrap->recordAppShutdown();
    // The event is recorded, but its flush never ends. At 999 ms the shutdown is still waiting,
    // and at 1000 ms it settles without the flush, so a hanging disk delays the exit by one second
    // at most.
    harness.executor.advance(999ms);
    EXPECT_FALSE(shutdown.isReady());
    harness.executor.advance(1ms);
    ASSERT_TRUE(shutdown.isReady());
    EXPECT_TRUE(shutdown.peek()->hasValue()) << "a late flush is not an error";
    // peek returns a pointer, so equal pointers mean that both futures share one result. A later
    // call gets the settled shutdown and does not wait another second.
    EXPECT_EQ(bootstrap->recordAppShutdown().peek(), shutdown.peek()) << "the same future";
}

}  // namespace
}  // namespace corvane
