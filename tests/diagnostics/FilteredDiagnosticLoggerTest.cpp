/*
 * Runs events through the policy, the composite, the history and the file sink joined together.
 * The filter decides first; what it keeps is handed to both the history and the file. A sink that
 * throws must not stop the others, and its failure is itself reported as an event in the history.
 */
#include "diagnostics/FilteredDiagnosticLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "diagnostics/LogSinkHarness.h"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::kLogPath;

// Members are built in declaration order, and each uses those above it: the sink needs the
// harness, the composite needs the sink, and the logger needs the composite. Reordering them would
// read unbuilt members. The clock lambda captures this, so a Stack must stay where it was built.
struct Stack {
    explicit Stack(LogProfile profile) : logger(DiagnosticLogPolicy(profile), composite) {}

    testing::LogSinkHarness harness;
    std::shared_ptr<InMemoryDiagnosticLogger> history =
        std::make_shared<InMemoryDiagnosticLogger>(100);
    std::shared_ptr<FileDiagnosticLogSink> file = harness.makeSink();
    std::shared_ptr<CompositeDiagnosticLogger> composite =
        std::make_shared<CompositeDiagnosticLogger>(
            history, std::vector<std::shared_ptr<DiagnosticLogger>>{history, file}, history,
            harness.executor, [this] { return harness.now; });
    FilteredDiagnosticLogger logger;
};

std::vector<std::string> filteredNames(const std::vector<DiagnosticEvent>& events) {
    std::vector<std::string> result;
    for (const auto& e : events) {
        result.push_back(e.name());
    }
    return result;
}

// Development keeps the other events of its policy table, so only the "screenContent" key can
// cause this drop. Unlike recording straight into the history or the sink, the filter does not
// throw.
TEST(FilteredDiagnosticLoggerTest, ASensitiveEventIsDroppedSilently) {
    Stack stack(LogProfile::development);
    stack.logger.record(DiagnosticEvent(DiagnosticCategory::recording, "recording.frame",
                                        DiagnosticSeverity::error, Instant{},
                                        {{"screenContent", "..."}}));
    stack.harness.settle();
    EXPECT_TRUE(stack.logger.recentEvents(10).empty());
    EXPECT_TRUE(stack.harness.files->calls.empty());
}

TEST(FilteredDiagnosticLoggerTest, PassesWhatThePolicyKeepsToHistoryAndFile) {
    Stack stack(LogProfile::release);
    stack.logger.record(
        DiagnosticEvent::info(DiagnosticCategory::displayTopology, "display_topology.changed"));
    stack.logger.record(DiagnosticEvent::info(DiagnosticCategory::appLifecycle, "app.start"));
    stack.harness.settle();
    EXPECT_THAT(filteredNames(stack.logger.recentEvents(10)), ElementsAre("app.start"));
    EXPECT_THAT(stack.harness.files->files.at(kLogPath), HasSubstr("\"name\":\"app.start\""));
    EXPECT_EQ(stack.harness.files->files.at(kLogPath).find("display_topology"), std::string::npos);
}

// The history accepts the NaN event, but the file sink cannot encode it and throws. The composite
// turns that into "diagnostics.sink_failed", which lands in the history right after "app.start"
// and before the next event. It is not sent to the file, so the sink that failed is not asked to
// log its own failure.
TEST(FilteredDiagnosticLoggerTest, UnderReleaseASinkFailureReachesHistoryButNeverTheFile) {
    Stack stack(LogProfile::release);
    stack.logger.record(DiagnosticEvent(DiagnosticCategory::appLifecycle, "app.start",
                                        DiagnosticSeverity::info, Instant{},
                                        {{"ratio", std::nan("")}}));
    stack.logger.record(DiagnosticEvent::info(DiagnosticCategory::appLifecycle, "app.shutdown"));
    stack.harness.settle();
    EXPECT_THAT(filteredNames(stack.logger.recentEvents(10)),
                ElementsAre("app.start", "diagnostics.sink_failed", "app.shutdown"));
    const std::string& file = stack.harness.files->files.at(kLogPath);
    // The sink keeps working after the refusal: the following event is written as usual.
    EXPECT_THAT(file, HasSubstr("app.shutdown"));
    EXPECT_EQ(file.find("sink_failed"), std::string::npos);
    EXPECT_EQ(file.find("app.start"), std::string::npos);
}

}  // namespace
}  // namespace corvane
