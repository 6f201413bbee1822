/*
 * Runs the launch export from inputs to outcome with an in-memory logger, a fake file store and a
 * captured print function. The harness gathers inputs, starts the export, drives the executor
 * until idle and returns the properties of the event that records the result. The tests then
 * compare that event with what was written and printed. A separate table covers which environment
 * variables switch fault injection on.
 */
#include "app/runtime/diagnostics/LaunchRuntimeDiagnostics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagnostics/LogSinkHarness.h"

namespace corvane {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kSnapshotPath = "/home/p/logs/runtime-diagnostics.json";

// Members are initialised in the order written, after the base, so the history must precede the
// logger and the logger the launch object. The two callbacks capture this harness by address, so
// it must not be copied or moved while in use.
struct LaunchHarness : testing::LogSinkHarness {
    std::shared_ptr<InMemoryDiagnosticLogger> history =
        std::make_shared<InMemoryDiagnosticLogger>(100);
    std::shared_ptr<FilteredDiagnosticLogger> logger = std::make_shared<FilteredDiagnosticLogger>(
        DiagnosticLogPolicy(LogProfile::release),
        std::make_shared<CompositeDiagnosticLogger>(
            history, std::vector<std::shared_ptr<DiagnosticLogger>>{history}, history, executor));
    std::string printed;
    LaunchRuntimeDiagnostics launch{logger, RuntimeDiagnosticsJsonExporter(files, worker, executor),
                                    [this](std::string_view text) { printed += text; },
                                    [this] { return now; }};

    // Recent events are read at the moment of the call, so a test has to record its events before
    // it asks for inputs.
    LaunchDiagnosticsInputs inputs(bool printCopy) const {
        LaunchDiagnosticsInputs in;
        in.collectedAt = now;
        in.logDiagnostics.logDestinations = {"memory", "file"};
        // Printing has no flag of its own: "stdout" among the log destinations is what asks for
        // the copy.
        if (printCopy) {
            in.logDiagnostics.logDestinations.emplace_back("stdout");
        }
        in.logDiagnostics.runtimeDiagnosticsPath = kSnapshotPath;
        in.recentEvents = logger->recentEvents(200);
        return in;
    }

    // The export event's properties, after running the export to its end.
    std::string exportWith(const LaunchDiagnosticsInputs& in) {
        // The export finishes only once the executor has run, so the result is looked at after
        // that. It holds a value even in the tests where the export fails; failure shows in the
        // recorded event instead. The readiness check comes first so that an unfinished result is
        // not opened.
        const auto done = launch.exportSnapshot(in).future();
        executor.runUntilIdle();
        EXPECT_TRUE(done.isReady() && done.peek()->hasValue());
        const auto events = logger->recentEvents(200);
        EXPECT_EQ(events.back().name(), "runtime_diagnostics.export");
        return DiagnosticValue(events.back().properties()).dump();
    }
};

TEST(LaunchRuntimeDiagnosticsTest, WritesThenPrintsBetweenMarkersThenRecordsTheExport) {
    LaunchHarness harness;
    EXPECT_EQ(harness.exportWith(harness.inputs(true)),
              R"({"status":"written","pathHint":".../logs/runtime-diagnostics.json"})");
    const std::string& file = harness.files->files.at(kSnapshotPath);
    // The printed copy is the exact file text, with nothing added between it and the end marker.
    EXPECT_EQ(harness.printed,
              "CORVANE_RUNTIME_DIAGNOSTICS_BEGIN\n" + file + "CORVANE_RUNTIME_DIAGNOSTICS_END\n");
    EXPECT_THAT(file, StartsWith("{\n  \"schemaVersion\": 1,\n"));
}

TEST(LaunchRuntimeDiagnosticsTest, NothingIsPrintedUnlessAsked) {
    LaunchHarness harness;
    harness.exportWith(harness.inputs(false));
    EXPECT_TRUE(harness.files->files.contains(kSnapshotPath));
    EXPECT_EQ(harness.printed, "");
}

TEST(LaunchRuntimeDiagnosticsTest, ASensitiveSnapshotGoesNowhere) {
    LaunchHarness harness;
    // A reason that happens to be a sensitive word becomes a key of the reason counts.
    harness.logger->record(DiagnosticEvent(DiagnosticCategory::nativeService, "native.failure",
                                           DiagnosticSeverity::warning, harness.now,
                                           {{"reason", "token"}}));
    // Printing was asked for here as well, so the refusal has to stop both outputs. The empty call
    // list shows that no file operation was even tried.
    EXPECT_EQ(harness.exportWith(harness.inputs(true)),
              R"({"status":"failed","pathHint":".../logs/runtime-diagnostics.json",)"
              R"("reason":"sensitive_runtime_diagnostics_payload"})");
    EXPECT_TRUE(harness.files->calls.empty());
    EXPECT_EQ(harness.printed, "");
    EXPECT_EQ(harness.logger->recentEvents(200).back().severity(), DiagnosticSeverity::warning);
}

TEST(LaunchRuntimeDiagnosticsTest, AFailedWriteIsStillPrintedAndWarned) {
    LaunchHarness harness;
    // The append step fails as on a full disk. The printed copy must still appear, and no file may
    // remain under the final path.
    harness.files->failWhen("append", kSnapshotPath, std::errc::no_space_on_device);
    EXPECT_THAT(harness.exportWith(harness.inputs(true)), HasSubstr(R"("status":"failed")"));
    EXPECT_THAT(harness.printed, StartsWith("CORVANE_RUNTIME_DIAGNOSTICS_BEGIN\n{\n"));
    EXPECT_FALSE(harness.files->files.contains(kSnapshotPath));
    EXPECT_EQ(harness.logger->recentEvents(200).back().severity(), DiagnosticSeverity::warning);
}

TEST(LaunchRuntimeDiagnosticsTest, FaultInjectionIsOnForItsSwitchOrAnyFaultVariable) {
    // The switch counts only with the value "1", so "true" leaves it off. A variable starting with
    // CORVANE_FAULT_ counts whatever its value, even empty, and even with nothing after the
    // underscore. CORVANE_FAULT and CORVANE_FAULTY lack that prefix. In the last row the match
    // sits between names that sort just before and after it, so a search in sorted order must not
    // stop at a neighbour.
    const std::pair<EnvironmentVariables, bool> cases[] = {
        {{}, false},
        {{{"CORVANE_RUNTIME_FAULT_INJECTION", "1"}}, true},
        {{{"CORVANE_RUNTIME_FAULT_INJECTION", "true"}}, false},
        {{{"CORVANE_FAULT_X", ""}}, true},
        {{{"CORVANE_FAULT_", "0"}}, true},
        {{{"CORVANE_FAULT", "1"}, {"CORVANE_FAULTY", "1"}, {"XCORVANE_FAULT_A", "1"}}, false},
        {{{"CORVANE_FAULS", "1"}, {"CORVANE_FAULT_Z", "1"}, {"CORVANE_FAULU", "1"}}, true},
    };
    for (const auto& [variables, expected] : cases) {
        EXPECT_EQ(LaunchRuntimeDiagnostics::faultInjectionEnabled({variables, "/"}), expected)
            << nlohmann::json(variables).dump();
    }
}

}  // namespace
}  // namespace corvane
