/*
 * Checks how a pipeline picks between the library engine and its fallback, and when it reports the
 * switch. Scripted engines and the event callback write into one journal, so a test can compare
 * the order of calls and reports as a list of strings. Harness builds the pipeline through create,
 * which asks the factory for an engine when the flag is on; the operations then run and may fail
 * over. A ticking clock makes elapsed times exact. The last two tests use VellumInkEngineFallback
 * in place of the scripted fallback.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/TestItems.h"
#include "ink/InkEnginePipeline.h"
#include "ink/ProcessedStrokeFrameBuilder.h"
#include "ink/VellumInkEngineFallback.h"

namespace corvane {
namespace {

using testing::at;
using testing::sampleAt;
using Journal = std::vector<std::string>;

// An engine that writes what it is asked into the journal, throws for its first `failures`
// calls, and otherwise answers one dab whose radius names it.
class ScriptedEngine final : public InkEngine {
  public:
    ScriptedEngine(std::string name, double radius, Journal& journal, int failures = 0)
        : name_(std::move(name)), radius_(radius), journal_(journal), failures_(failures) {}

    InkEngineAvailability availability() const override {
        return InkEngineAvailability::degraded(name_ + " availability");
    }
    std::vector<ProcessedInkDab> processPressurePen(std::span<const InkInputSample>,
                                                    const PressurePenSettings&) const override {
        // Written before the possible throw, so a failed attempt also leaves its name in the
        // journal. Without this order the "engine throws once" case could not show that the
        // library was tried first.
        journal_.push_back(name_);
        if (failures_ > 0) {
            --failures_;
            throw std::runtime_error(name_ + " failed");
        }
        ProcessedInkDab dab;
        dab.radius = radius_;
        return {dab};
    }
    ProcessedStrokeFrame processPressurePenFrame(const InkInputBatch& batch, std::int64_t argbColor,
                                                 std::int64_t sequence,
                                                 const PressurePenSettings& settings,
                                                 const std::string& strokeId) const override {
        // Goes through processPressurePen, so a frame request writes one journal entry and uses up
        // one failure, just like a batch request.
        return buildProcessedPressurePenFrame(
            argbColor, processPressurePen(batch.samples(), settings), sequence, settings, strokeId);
    }

  private:
    std::string name_;
    double radius_;
    // Borrowed from the harness, which therefore has to outlive each engine and the pipeline that
    // holds it.
    Journal& journal_;
    // Mutable because the processing methods are const but must count down: with 1, the first call
    // throws and the second succeeds.
    mutable int failures_;
};

// The two radii differ so that a dab shows which engine made it, and neither is 0, which the case
// table uses to mean that the operation throws.
constexpr double kKilnRadius = 7.0;
constexpr double kFallbackRadius = 3.0;

// A clock that moves 250 microseconds each time it is read.
InkEnginePipeline::MonotonicClock tickingClock() {
    // The time sits behind a shared pointer so that copies of the returned function advance the
    // same clock. Two readings in a row differ by 250; one more reading in between would make the
    // difference 500.
    auto now = std::make_shared<std::int64_t>(1'000'000);
    return [now] { return *now += 250; };
}

InkInputBatch threeSamples() {
    return InkInputBatch({sampleAt(0, 0, at(0)), sampleAt(1, 0, at(10)), sampleAt(2, 0, at(20))});
}

// Collects what the engines, the factory and the callback do. The functions built by make keep its
// address, so a harness must not be moved or destroyed while its pipeline is in use; the tests
// declare it first so that it is destroyed last.
struct Harness {
    Journal journal;
    std::vector<InkEngineFallbackEvent> events;
    int factoryCalls = 0;

    InkEnginePipeline make(bool flagOn, bool factoryThrows, int kilnFailures,
                           int fallbackFailures) {
        const InkEngineFeatureFlag flag(flagOn, "environment");
        return InkEnginePipeline::create(
            std::make_shared<ScriptedEngine>("fallback", kFallbackRadius, journal,
                                             fallbackFailures),
            flag,
            [this](const InkEngineFallbackEvent& event) {
                // Events share the journal with the engine calls, which is what makes it visible
                // whether a report came before or after the fallback ran.
                journal.push_back("event " +
                                  std::string(inkEngineFallbackReasonName(event.reason())));
                events.push_back(event);
            },
            [=, this]() -> std::unique_ptr<InkEngine> {
                // Counted before the throw, so a failing factory still shows up as one call. The
                // switches are captured by value because make has returned by the time an
                // operation runs, while the counter is reached through this.
                ++factoryCalls;
                if (factoryThrows) {
                    throw std::runtime_error("no engine today");
                }
                return std::make_unique<ScriptedEngine>("kiln", kKilnRadius, journal, kilnFailures);
            },
            tickingClock());
    }
};

TEST(InkEnginePipelineTest, ChoosesAndReportsInTheRightOrder) {
    struct Case {
        const char* name;
        bool flagOn;
        bool factoryThrows;
        int kilnFailures;
        int fallbackFailures;
        Journal expectedJournal;  // after create and one operation
        double expectedRadius;    // 0: the operation throws
    };
    // With the flag off the report follows the fallback's run, so a fallback that throws leaves no
    // event. After a library failure the report comes first, so it is there even when the fallback
    // throws too. In the last case the fallback also stands in as the engine: its first call
    // throws and is reported as a processing failure, then the second call to the same object
    // succeeds with radius 3.
    const Case cases[] = {
        {"flag off", false, false, 0, 0, {"fallback", "event kilnDisabled"}, kFallbackRadius},
        {"factory returns", true, false, 0, 0, {"kiln"}, kKilnRadius},
        {"factory throws",
         true,
         true,
         0,
         0,
         {"event kilnInitializationFailed", "fallback"},
         kFallbackRadius},
        {"engine throws once",
         true,
         false,
         1,
         0,
         {"kiln", "event kilnProcessingFailed", "fallback"},
         kFallbackRadius},
        {"engine and fallback throw",
         true,
         false,
         1,
         1,
         {"kiln", "event kilnProcessingFailed", "fallback"},
         0},
        {"fallback throws with the flag off", false, false, 0, 1, {"fallback"}, 0},
        {"factory threw, then the fallback as engine throws once",
         true,
         true,
         0,
         1,
         {"event kilnInitializationFailed", "fallback", "event kilnProcessingFailed", "fallback"},
         kFallbackRadius},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness harness;
        const InkEnginePipeline pipeline =
            harness.make(c.flagOn, c.factoryThrows, c.kilnFailures, c.fallbackFailures);
        // Checked before any operation, which shows that the factory is called inside create and
        // not on first use.
        EXPECT_EQ(harness.factoryCalls, c.flagOn ? 1 : 0);
        EXPECT_EQ(pipeline.kilnEnabled(), c.flagOn);
        if (c.expectedRadius == 0) {
            EXPECT_THROW((void)pipeline.processPressurePenBatch(threeSamples(), {}),
                         std::runtime_error);
        } else {
            const auto dabs = pipeline.processPressurePenBatch(threeSamples(), {});
            ASSERT_EQ(dabs.size(), 1u);
            EXPECT_EQ(dabs.front().radius, c.expectedRadius);
        }
        // Also compared after a throwing operation, where it proves that the fallback was still
        // tried before the exception reached the caller.
        EXPECT_EQ(harness.journal, c.expectedJournal);
    }
}

TEST(InkEnginePipelineTest, FlagOffReportsEveryOperationWithTheDisabledMessage) {
    Harness harness;
    const InkEnginePipeline pipeline = harness.make(false, false, 0, 0);
    EXPECT_EQ(pipeline.availability(), InkEngineAvailability::degraded(
                                           "Kiln ink engine is disabled; using Vellum fallback."));
    EXPECT_EQ(pipeline.disabledMessage(), "Kiln ink engine is disabled by environment.");

    const ProcessedStrokeFrame frame =
        pipeline.processPressurePenFrame(threeSamples(), 0xFF000000, 4, {}, "s");
    (void)pipeline.processPressurePen(threeSamples().samples(), {});
    // One event for each of the two operations and none from create. The second call passes a bare
    // span of samples, yet its event has the same sample count and coordinate space as the first.
    ASSERT_EQ(harness.events.size(), 2u);
    for (const InkEngineFallbackEvent& event : harness.events) {
        EXPECT_EQ(event.reason(), InkEngineFallbackReason::kilnDisabled);
        EXPECT_EQ(event.sampleCount(), 3);
        EXPECT_EQ(event.coordinateSpace(), InkSampleCoordinateSpace::boardLogical);
        EXPECT_EQ(event.elapsedMicros(), 250);  // the fallback's run alone
        EXPECT_EQ(event.message(), "Kiln ink engine is disabled by environment.");
    }
    EXPECT_EQ(frame.commands().front().dabs().front().radius, kFallbackRadius);
    EXPECT_EQ(frame.sequence(), 4);
}

TEST(InkEnginePipelineTest, FailedOperationIsReportedAndTheNextOneTriesTheLibraryAgain) {
    Harness harness;
    // The engine has a single failure to spend, so the first frame falls back and the second
    // reaches the library engine.
    const InkEnginePipeline pipeline = harness.make(true, false, 1, 0);
    const auto first = pipeline.processPressurePenFrame(threeSamples(), 1, 2, {}, "s");
    const auto second = pipeline.processPressurePenFrame(threeSamples(), 1, 3, {}, "s");
    EXPECT_EQ(first.commands().front().dabs().front().radius, kFallbackRadius);
    EXPECT_EQ(second.commands().front().dabs().front().radius, kKilnRadius);
    // The successful second frame adds no event.
    ASSERT_EQ(harness.events.size(), 1u);
    const InkEngineFallbackEvent& event = harness.events.front();
    EXPECT_EQ(event.reason(), InkEngineFallbackReason::kilnProcessingFailed);
    EXPECT_EQ(event.sampleCount(), 3);
    // The report is made before the fallback starts, so this one clock step cannot include the
    // fallback's run.
    EXPECT_EQ(event.elapsedMicros(), 250);
    EXPECT_EQ(event.message(), "kiln failed");
    // A failed operation does not demote the engine: availability is still the library engine's
    // own answer, not the fallback's.
    EXPECT_EQ(pipeline.availability(), InkEngineAvailability::degraded("kiln availability"));
}

TEST(InkEnginePipelineTest, FailedFactoryLeavesTheLibraryEnabledWithTheFallbackServing) {
    Harness harness;
    const InkEnginePipeline pipeline = harness.make(true, true, 0, 0);
    EXPECT_TRUE(pipeline.kilnEnabled());
    // Addresses are compared because the fallback object itself must serve as the engine, not a
    // second one like it.
    EXPECT_EQ(&pipeline.engine(), &pipeline.fallback());
    EXPECT_EQ(pipeline.availability(), InkEngineAvailability::degraded("fallback availability"));
    ASSERT_EQ(harness.events.size(), 1u);
    const auto properties = harness.events.front().toDiagnosticProperties();
    // No samples exist yet while the engine is being created, so the count is 0 and there is no
    // coordinateSpace entry.
    const nlohmann::ordered_json expected = {{"reason", "kilnInitializationFailed"},
                                             {"sampleCount", 0},
                                             {"elapsedMicros", 250},
                                             {"message", "no engine today"}};
    EXPECT_EQ(nlohmann::ordered_json(properties), expected);
    // The dumped text also pins down the order in which the properties are written.
    EXPECT_EQ(nlohmann::ordered_json(properties).dump(), expected.dump());
}

TEST(InkEnginePipelineTest, DiagnosticPropertiesLeaveOutWhatIsNotSet) {
    // An empty message counts as not set and is left out like the two empty optionals, while a
    // sample count of 0 is still written.
    const InkEngineFallbackEvent bare(InkEngineFallbackReason::kilnDynamicLibraryMissing, 0,
                                      std::nullopt, std::nullopt, "");
    EXPECT_EQ(nlohmann::ordered_json(bare.toDiagnosticProperties()).dump(),
              R"({"reason":"kilnDynamicLibraryMissing","sampleCount":0})");
    const InkEngineFallbackEvent full(InkEngineFallbackReason::kilnProcessingFailed, 12,
                                      InkSampleCoordinateSpace::boardLogical, 31, "broke");
    EXPECT_EQ(
        nlohmann::ordered_json(full.toDiagnosticProperties()).dump(),
        R"({"reason":"kilnProcessingFailed","sampleCount":12,"coordinateSpace":"boardLogical","elapsedMicros":31,"message":"broke"})");
}

TEST(InkEnginePipelineTest, RealFallbackServesWhenTheFlagIsOff) {
    std::vector<InkEngineFallbackEvent> events;
    int factoryCalls = 0;
    // No clock is passed here, so the elapsed time is real and can only be checked for being
    // present and not negative; value_or(-1) turns a missing time into a failure.
    const InkEnginePipeline pipeline = InkEnginePipeline::create(
        std::make_shared<VellumInkEngineFallback>(InkEngineAvailability::degraded(
            std::string(InkEngineAvailability::kUnavailableMessage))),
        InkEngineFeatureFlag::fromEnvironment({{"CORVANE_KILN_INK", "off"}}),
        [&](const InkEngineFallbackEvent& event) { events.push_back(event); },
        [&]() -> std::unique_ptr<InkEngine> {
            ++factoryCalls;
            return nullptr;
        });
    // An empty batch gives a frame without commands, but the operation is still reported, with a
    // sample count of 0.
    const auto empty = pipeline.processPressurePenFrame(InkInputBatch(), 0, 1, {}, "s");
    EXPECT_TRUE(empty.commands().empty());
    EXPECT_EQ(factoryCalls, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().sampleCount(), 0);
    EXPECT_GE(events.front().elapsedMicros().value_or(-1), 0);
}

TEST(InkEnginePipelineTest, FactoryWithoutAnEngineCountsAsAFailedInitialisation) {
    std::vector<InkEngineFallbackEvent> events;
    const InkEnginePipeline pipeline = InkEnginePipeline::create(
        std::make_shared<VellumInkEngineFallback>(InkEngineAvailability::degraded("x")),
        InkEngineFeatureFlag(true, "environment"),
        [&](const InkEngineFallbackEvent& event) { events.push_back(event); },
        []() -> std::unique_ptr<InkEngine> { return nullptr; });
    // The event has already arrived by the time create returns, without any operation. A null
    // engine is handled like a throwing factory, so the pipeline never holds a null engine.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().reason(), InkEngineFallbackReason::kilnInitializationFailed);
    EXPECT_EQ(&pipeline.engine(), &pipeline.fallback());
}

}  // namespace
}  // namespace corvane
