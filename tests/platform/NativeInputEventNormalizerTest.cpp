/*
 * Feeds host event maps to the normalizer and checks whether each gives an ink sample or a named
 * fallback reason. The helpers build one valid event and vary single keys, so a row differs from
 * the good case only in what it tests. The normalizer remembers earlier events per pointer, so
 * tests of single events create a new one for each row, while tests of repeats and late samples
 * send a series through the same one.
 */
#include "platform/NativeInputEventNormalizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

using toolkit::Map;
using toolkit::Value;
using Reason = NativeInputFallbackReason;

// Both flags name the same source, so results can differ only through the switch.
constexpr NativeInputFeatureFlag kOn{true, NativeInputFeatureFlag::kEnvironmentSource};
constexpr NativeInputFeatureFlag kOff{false, NativeInputFeatureFlag::kEnvironmentSource};

// A sample as the host sends it, with one key changed or dropped by the caller.
Map sample(std::int64_t pointer, std::optional<std::int64_t> sequence, std::int64_t micros) {
    // The defaults are chosen to be recognisable in later checks: x is 10.5, and pressure is 1.0
    // but marked as not available.
    Map map{{"type", "input:sample"},
            {"pointerId", pointer},
            {"x", 10.5},
            {"y", 20.0},
            {"timestampMicros", micros},
            {"pressure", 1.0},
            {"pressureAvailable", false},
            {"deviceKind", "mouse"},
            {"source", "global"}};
    // Without a sequence the key is left out altogether, not sent as null.
    if (sequence) {
        map.set("sequence", *sequence);
    }
    return map;
}

// Takes the map by value, so the caller's base event stays intact for the next row.
Map changed(Map map, const std::string& key, Value value) {
    map.set(key, std::move(value));
    return map;
}

// Also works on a copy, to test a missing key as opposed to a bad value.
Map without(Map map, const std::string& key) {
    map.erase(key);
    return map;
}

// What one normalisation gave: the fallback reason's name, or "sample".
std::string outcome(const NativeInputNormalizationResult& result) {
    // The reason is dereferenced without a check, which relies on a result without a sample having
    // one.
    return result.sample() != nullptr
               ? "sample"
               : std::string(nativeInputFallbackReasonName(*result.fallbackReason()));
}

TEST(NativeInputEventNormalizerTest, RulesApplyInOrder) {
    constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        Value event;
        std::string expected;
    };
    const Map base = sample(1, 1, 1000);
    // The type decides between the two refusals: an unknown type starting with "input:" is an
    // invalid event, while "app:deactivated", a map without a type or a value that is no map is no
    // input event at all. Coordinates and time must also be finite numbers.
    const std::vector<Row> rows = {
        {"a sample", base, "sample"},
        {"permission", Map{{"type", "input:permissionRequired"}, {"reason", "permissionRequired"}},
         "permissionRequired"},
        {"another input type", changed(base, "type", "input:gesture"), "invalidNativeEvent"},
        {"x not a number", changed(base, "x", kQuietNaN), "invalidNativeEvent"},
        {"y infinite", changed(base, "y", std::numeric_limits<double>::infinity()),
         "invalidNativeEvent"},
        {"x a word", changed(base, "x", "left"), "invalidNativeEvent"},
        {"no time", without(base, "timestampMicros"), "invalidNativeEvent"},
        {"time NaN", changed(base, "timestampMicros", kQuietNaN), "invalidNativeEvent"},
        {"focus notice", Map{{"type", "app:deactivated"}}, "nonInputEvent"},
        {"not a map", Value("input:sample"), "nonInputEvent"},
        {"empty map", Map{}, "nonInputEvent"},
    };
    for (const Row& row : rows) {
        // The rows share pointer 1, sequence 1 and time 1000, so a common normalizer could take a
        // later row for a repeat.
        NativeInputEventNormalizer normalizer(kOn);
        EXPECT_EQ(outcome(normalizer.normalize(row.event)), row.expected) << row.name;
    }
    // The switch is tested before the event is looked at: a good sample and a permission notice
    // both give "disabled".
    NativeInputEventNormalizer off(kOff);
    EXPECT_EQ(outcome(off.normalize(base)), "disabled");
    EXPECT_EQ(outcome(off.normalize(Map{{"type", "input:permissionRequired"}})), "disabled");
}

TEST(NativeInputEventNormalizerTest, FieldsReadLenientlyAndClamp) {
    struct Row {
        const char* name;
        Map event;
        double x;
        double pressure;
        bool pressureAvailable;
        InputDeviceKind device;
    };
    const Map base = sample(1, std::nullopt, 1000);
    // Changes only the two pressure keys; despite the name, the device kind stays "mouse".
    const auto pen = [&base](Value available, Value pressure) {
        return changed(changed(base, "pressureAvailable", std::move(available)), "pressure",
                       std::move(pressure));
    };
    // Pressure counts only when marked available, so 0.3 without the mark reads as 1.0. Available
    // values are clamped to 0 to 1, making 1.7 into 1.0 and -0.2 into 0.0, while NaN or a missing
    // key gives 1.0. The mark may be text or a number, but device words are matched with their
    // case, so "Pen" falls back to mouse.
    const std::vector<Row> rows = {
        {"x as text", changed(base, "x", "12.5"), 12.5, 1.0, false, InputDeviceKind::mouse},
        {"x as integer", changed(base, "x", 12), 12.0, 1.0, false, InputDeviceKind::mouse},
        {"available in capitals", pen("TRUE", 0.4), 10.5, 0.4, true, InputDeviceKind::mouse},
        {"available as 1", pen(1, 0.4), 10.5, 0.4, true, InputDeviceKind::mouse},
        {"pressure above", pen(true, 1.7), 10.5, 1.0, true, InputDeviceKind::mouse},
        {"pressure below", pen(true, -0.2), 10.5, 0.0, true, InputDeviceKind::mouse},
        {"pressure NaN", pen(true, std::numeric_limits<double>::quiet_NaN()), 10.5, 1.0, true,
         InputDeviceKind::mouse},
        {"pressure as text", pen(true, "0.25"), 10.5, 0.25, true, InputDeviceKind::mouse},
        {"pressure missing", without(pen(true, 0.0), "pressure"), 10.5, 1.0, true,
         InputDeviceKind::mouse},
        {"pressure not available", pen(false, 0.3), 10.5, 1.0, false, InputDeviceKind::mouse},
        {"stylus", changed(base, "deviceKind", "stylus"), 10.5, 1.0, false, InputDeviceKind::pen},
        {"tablet", changed(base, "deviceKind", "tablet"), 10.5, 1.0, false, InputDeviceKind::pen},
        {"trackpad", changed(base, "deviceKind", "trackpad"), 10.5, 1.0, false,
         InputDeviceKind::touch},
        {"Pen in capitals", changed(base, "deviceKind", "Pen"), 10.5, 1.0, false,
         InputDeviceKind::mouse},
        {"device missing", without(base, "deviceKind"), 10.5, 1.0, false, InputDeviceKind::mouse},
    };
    for (const Row& row : rows) {
        NativeInputEventNormalizer normalizer(kOn);
        const auto result = normalizer.normalize(row.event);
        const InkInputSample* read = result.sample();
        // An assertion that stops the test, because the pointer is dereferenced right below.
        ASSERT_NE(read, nullptr) << row.name;
        EXPECT_EQ(read->x(), row.x) << row.name;
        EXPECT_EQ(read->pressure(), row.pressure) << row.name;
        EXPECT_EQ(read->pressureAvailable(), row.pressureAvailable) << row.name;
        EXPECT_EQ(read->deviceKind(), row.device) << row.name;
    }
}

TEST(NativeInputEventNormalizerTest, TiltAndAzimuthOnlyUnderTheirFlags) {
    // Both events go through this one normalizer, so the second needs a new sequence.
    NativeInputEventNormalizer normalizer(kOn);
    Map tilted = sample(1, 1, 1000);
    tilted.set("tiltX", 0.5);
    tilted.set("tiltY", -0.25);
    tilted.set("azimuth", 1.0);
    // The angles are in the map, but without their availability keys they must read as missing.
    const auto hidden = normalizer.normalize(tilted);
    ASSERT_NE(hidden.sample(), nullptr);
    EXPECT_EQ(hidden.sample()->tiltX(), std::nullopt);
    EXPECT_EQ(hidden.sample()->azimuth(), std::nullopt);

    // Moving from 1 to 2 keeps the event from being dropped as a repeat; the unchanged time 1000
    // is accepted.
    tilted.set("sequence", 2);
    // One key governs both tilt axes, and azimuth has its own, given here as text.
    tilted.set("tiltAvailable", true);
    tilted.set("azimuthAvailable", "true");
    const auto shown = normalizer.normalize(tilted);
    ASSERT_NE(shown.sample(), nullptr);
    EXPECT_EQ(shown.sample()->tiltX(), 0.5);
    EXPECT_EQ(shown.sample()->tiltY(), -0.25);
    EXPECT_EQ(shown.sample()->azimuth(), 1.0);
    EXPECT_EQ(shown.sample()->pointerId(), 1);
    EXPECT_EQ(shown.sample()->timestampMicros(), 1000);
}

// With a sequence, a sample must exceed the last accepted one of its pointer; without one, a
// pointer's repeated time marks the repeat. A time earlier than the last accepted one is reported
// as out of order.
TEST(NativeInputEventNormalizerTest, RepeatsAndLateSamplesAreDroppedPerPointer) {
    struct Step {
        Map event;
        std::string expected;
    };
    struct Scenario {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first scenario sequence 4 is dropped after 5 although its time 300 is newer. In the
    // third, 20 arrives late at 400 after 500 and is not remembered, so 15 is still compared with
    // 10 and accepted. In the fifth, time 400 is first late and then a duplicate, which shows that
    // the repeat check comes before the time check. In the last, "7" and 7.0 read as the same
    // sequence.
    const std::vector<Scenario> scenarios = {
        {"same sequence twice, then on another pointer",
         {{sample(1, 5, 100), "sample"},
          {sample(1, 5, 200), "duplicateNativeEvent"},
          {sample(1, 4, 300), "duplicateNativeEvent"},
          {sample(2, 5, 100), "sample"}}},
        {"no sequence, same time",
         {{sample(1, std::nullopt, 100), "sample"},
          {sample(1, std::nullopt, 100), "duplicateNativeEvent"},
          {sample(2, std::nullopt, 100), "sample"}}},
        {"a late sample's sequence is not remembered",
         {{sample(1, 10, 500), "sample"},
          {sample(1, 20, 400), "timestampOutOfOrder"},
          {sample(1, 15, 600), "sample"}}},
        {"the same time with a greater sequence is accepted",
         {{sample(1, 1, 500), "sample"}, {sample(1, 2, 500), "sample"}}},
        // A late sample without sequence still marks its key as seen.
        {"a late key stays seen",
         {{sample(1, std::nullopt, 500), "sample"},
          {sample(1, std::nullopt, 400), "timestampOutOfOrder"},
          {sample(1, std::nullopt, 400), "duplicateNativeEvent"}}},
        {"sequence as text",
         {{changed(sample(1, std::nullopt, 100), "sequence", "7"), "sample"},
          {changed(sample(1, std::nullopt, 200), "sequence", 7.0), "duplicateNativeEvent"}}},
    };
    for (const Scenario& scenario : scenarios) {
        // Steps build on the history of the steps before them, but scenarios reuse pointer 1 and
        // so must start afresh.
        NativeInputEventNormalizer normalizer(kOn);
        // Counted by index so that a failure can name the step, starting from 0.
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            EXPECT_EQ(outcome(normalizer.normalize(scenario.steps[i].event)),
                      scenario.steps[i].expected)
                << scenario.name << ", step " << i;
        }
    }
}

}  // namespace
}  // namespace corvane
