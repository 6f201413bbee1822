/*
 * Sends events through a composite logger and checks which sinks keep them, what is reported when
 * one refuses or throws, and how flush reaches the files. A refusal shows up as a
 * diagnostics.sink_failed event in the history, which is why many checks read the history's event
 * names. The harness supplies the executor, the time and a record of file calls, so writes happen
 * when a test drives them.
 */
#include "diagnostics/CompositeDiagnosticLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "diagnostics/LogSinkHarness.h"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::kLogPath;

// Accepts whatever it is given and keeps the names, which shows whether the composite passed an
// event on.
class RecordingSink final : public DiagnosticLogger {
  public:
    void record(const DiagnosticEvent& event) override { names.push_back(event.name()); }
    std::vector<std::string> names;
};

// The exception text matters: the test that uses this sink expects it back as the reason in the
// failure report.
class ThrowingSink final : public DiagnosticLogger {
  public:
    void record(const DiagnosticEvent&) override { throw std::runtime_error("sink is broken"); }
};

std::vector<std::string> names(const std::vector<DiagnosticEvent>& events) {
    std::vector<std::string> result;
    for (const auto& e : events) {
        result.push_back(e.name());
    }
    return result;
}

// Only the properties vary between tests. The fixed name is what the name lists below look for.
DiagnosticEvent eventWith(DiagnosticProperties properties) {
    return DiagnosticEvent(DiagnosticCategory::recording, "recording.drawing_latency",
                           DiagnosticSeverity::warning, Instant{}, std::move(properties));
}

// The composite as the application wires it: history first (also taking sink failures), then
// the log file.
struct Wired {
    // Has to stay the first member: members are initialised in declaration order, and the sink and
    // the composite below are both built from it.
    testing::LogSinkHarness harness;
    std::shared_ptr<InMemoryDiagnosticLogger> history =
        std::make_shared<InMemoryDiagnosticLogger>(100);
    std::shared_ptr<FileDiagnosticLogSink> file = harness.makeSink();
    // The clock lambda captures this, so a Wired must stay where it was built and not be copied or
    // moved. It reads the harness time at each call, so later changes to it are seen.
    CompositeDiagnosticLogger composite{
        history, {history, file}, history, harness.executor, [this] { return harness.now; }};
};

TEST(CompositeDiagnosticLoggerTest, AnUnwritableEventStaysInHistoryFollowedByOneSinkFailure) {
    struct Case {
        const char* label;
        DiagnosticValue value;
        const char* reasonPart;
    };
    // In the last case the byte C3 opens a two-byte UTF-8 sequence whose second byte is missing.
    // The explicit length of 4 counts the three letters and that byte.
    const Case cases[] = {
        {"NaN", std::nan(""), "property \"value\" holds a number that is not finite"},
        {"infinity in a list",
         DiagnosticValue::array({1.0, std::numeric_limits<double>::infinity()}), "not finite"},
        {"text that is not UTF-8", std::string("caf\xC3", 4), "UTF-8"},
    };
    for (const auto& c : cases) {
        // A new set for each case keeps events and append counts from carrying over.
        Wired wired;
        wired.composite.record(eventWith({{"value", c.value}}));
        wired.composite.flush();
        wired.harness.settle();

        const auto events = wired.composite.recentEvents(10);
        // The history takes the event and the file sink refuses it, so there is one report, and
        // the flush adds no second one.
        ASSERT_THAT(names(events),
                    ElementsAre("recording.drawing_latency", "diagnostics.sink_failed"))
            << c.label;
        const auto& failure = events[1];
        EXPECT_EQ(failure.category(), DiagnosticCategory::appLifecycle);
        EXPECT_EQ(failure.severity(), DiagnosticSeverity::warning);
        EXPECT_EQ(failure.timestamp(), wired.harness.now);
        EXPECT_THAT(failure.properties().at("reason").get<std::string>(), HasSubstr(c.reasonPart))
            << c.label;
        // The refused event never gets as far as the file calls, so the log file is not even
        // created.
        EXPECT_FALSE(wired.harness.files->files.contains(kLogPath)) << c.label;
        EXPECT_EQ(wired.harness.appendCount(), 0u) << c.label;
    }
}

TEST(CompositeDiagnosticLoggerTest, ASensitiveEventIsStoredNowhereAndEachRefusalIsReported) {
    Wired wired;
    wired.composite.record(eventWith({{"tilePixels", "AAAA"}}));
    wired.harness.settle();
    const auto events = wired.composite.recentEvents(10);
    // Both the history and the file sink refuse the event, giving two reports and no original. The
    // history still accepts the reports themselves.
    EXPECT_THAT(names(events), ElementsAre("diagnostics.sink_failed", "diagnostics.sink_failed"));
    EXPECT_THAT(events[0].properties().at("reason").get<std::string>(),
                HasSubstr("Diagnostic logs must not include screen, audio"));
    EXPECT_THAT(events[1].properties().at("reason").get<std::string>(),
                HasSubstr("Diagnostic logs must not include sensitive payloads."));
    EXPECT_EQ(wired.harness.appendCount(), 0u);
}

TEST(CompositeDiagnosticLoggerTest, AFailingSinkDoesNotKeepTheEventFromTheOthers) {
    toolkit::ManualExecutor executor;
    auto history = std::make_shared<InMemoryDiagnosticLogger>(10);
    auto before = std::make_shared<RecordingSink>();
    auto after = std::make_shared<RecordingSink>();
    // The broken sink stands between the two recorders, so the second one shows that the loop goes
    // on after an exception. The history is not in the sink list and thus holds the report alone.
    CompositeDiagnosticLogger composite(history, {before, std::make_shared<ThrowingSink>(), after},
                                        history, executor);
    composite.record(eventWith({}));
    EXPECT_THAT(before->names, ElementsAre("recording.drawing_latency"));
    EXPECT_THAT(after->names, ElementsAre("recording.drawing_latency"));
    const auto events = history->recentEvents(10);
    ASSERT_THAT(names(events), ElementsAre("diagnostics.sink_failed"));
    EXPECT_EQ(events[0].properties().at("reason"), "sink is broken");
}

TEST(CompositeDiagnosticLoggerTest, FlushWithNothingBufferedCompletesAtOnce) {
    Wired wired;
    const auto flushed = wired.composite.flush();
    wired.harness.executor.runUntilIdle();
    EXPECT_TRUE(flushed.isReady());
    // No file call of any kind is expected, not just no append.
    EXPECT_TRUE(wired.harness.files->calls.empty());
}

TEST(CompositeDiagnosticLoggerTest, FlushWritesEveryFileSinkInListOrder) {
    testing::LogSinkHarness harness;
    auto history = std::make_shared<InMemoryDiagnosticLogger>(10);
    auto first = harness.makeSink("/logs/first.log");
    auto second = harness.makeSink("/logs/second.log");
    // The sink between the two files writes no file, so the flush has to step over it to reach the
    // second.
    CompositeDiagnosticLogger composite(history,
                                        {history, first, std::make_shared<RecordingSink>(), second},
                                        history, harness.executor);
    composite.record(eventWith({}));
    const auto flushed = composite.flush();
    harness.executor.runUntilIdle();  // no time passes: the flush, not the timer, writes
    EXPECT_TRUE(flushed.isReady());
    EXPECT_THAT(harness.files->calls, ::testing::Contains("append /logs/first.log"));
    std::vector<std::string> appends;
    // The harness may log other file calls too, so only the appends are compared, in the order
    // they were made.
    for (const auto& call : harness.files->calls) {
        if (call.starts_with("append ")) {
            appends.push_back(call);
        }
    }
    EXPECT_THAT(appends, ElementsAre("append /logs/first.log", "append /logs/second.log"));
}

}  // namespace
}  // namespace corvane
