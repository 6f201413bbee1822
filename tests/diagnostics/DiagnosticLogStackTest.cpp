/*
 * Builds the whole logging stack from a resolved profile and checks that its parts agree. The
 * profile decides the log path, the history capacity and the policy, and an event recorded through
 * the logger must come out in both the history and the file. A profile that was chosen as a
 * fallback also leaves a warning behind.
 */
#include "diagnostics/DiagnosticLogStack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagnostics/LogSinkHarness.h"

namespace corvane {
namespace {

using ::testing::HasSubstr;

TEST(DiagnosticLogStackTest, WiresTheProfileIntoHistoryPolicyAndFile) {
    testing::LogSinkHarness harness;
    const auto stack = DiagnosticLogStack::create(
        {LogProfile::support, LogProfileSource::environment, std::nullopt}, "/logs",
        harness.services());
    // The support name carries a date and time stamp, whereas the release name in the next test is
    // fixed.
    EXPECT_THAT(stack.logPath,
                ::testing::MatchesRegex("/logs/corvane-support-[0-9]{8}-[0-9]{6}\\.log"));
    EXPECT_EQ(stack.fileSink->path(), stack.logPath);
    EXPECT_EQ(stack.history->capacity(), 2000u);
    EXPECT_EQ(stack.logger->policy().profile(), LogProfile::support);

    // Release would drop this info event, so finding it in the history and the file shows that the
    // support profile reached the policy.
    stack.logger->record(
        DiagnosticEvent::info(DiagnosticCategory::displayTopology, "display_topology.changed"));
    // The sink only buffers on record; the flush and the executor run are what bring the line to
    // the file.
    stack.composite->flush();
    harness.executor.runUntilIdle();
    EXPECT_EQ(stack.logger->recentEvents(200).size(), 1u);
    EXPECT_THAT(harness.files->files.at(stack.logPath), HasSubstr("display_topology.changed"));
    EXPECT_TRUE(harness.files->folders.contains("/logs")) << "the sink made its folder";
}

TEST(DiagnosticLogStackTest, RecordsTheProfileFallbackWarning) {
    testing::LogSinkHarness harness;
    const auto stack = DiagnosticLogStack::create(
        {LogProfile::release, LogProfileSource::fallback, "invalid_log_profile"}, "/logs",
        harness.services());
    EXPECT_EQ(stack.logPath, "/logs/corvane-release.log");
    // The warning is already recorded by now but still sits in the sink's buffer, as the executor
    // has not run.
    EXPECT_TRUE(harness.files->calls.empty()) << "building the stack touches no file";
    const auto events = stack.logger->recentEvents(10);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name(), "diagnostics.log_profile_fallback");
    EXPECT_EQ(events[0].severity(), DiagnosticSeverity::warning);
    EXPECT_EQ(DiagnosticValue(events[0].properties()).dump(),
              R"({"reason":"invalid_log_profile","fallbackProfile":"release"})");
}

}  // namespace
}  // namespace corvane
