/*
 * Runs a NativeInkSampleFilter over tables of samples and stroke states and compares its answers
 * with the expected ones. The first two tests start from a state the filter accepts and vary
 * either the state or the sample, so a failing row points at a single rule. The toolbar and other
 * regions reach the filter through a callback, and the third test counts its calls to show that
 * the cheaper checks come first. The last test feeds samples to the counters, which are separate
 * from the acceptance check.
 */
#include "app/controllers/NativeInkSampleFilter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "board/TestItems.h"

namespace corvane {
namespace {

using testing::at;

// Handed to each filter as the pointer id that may not extend a stroke. It has to differ from 1,
// the active pointer of the accepted states.
constexpr std::int64_t kReserved = -7;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The default time of 1000 equals that of the last sample in the tables, so a row that gives no
// time also shows that an equal time is allowed as long as the position differs.
InkInputSample filterSampleAt(double x, double y, std::int64_t micros = 1000) {
    return testing::sampleAt(x, y, at(micros));
}

const OverlayInteractiveRegion kToolbar{.left = 500, .top = 20, .right = 700, .bottom = 60};

TEST(NativeInkSampleFilterTest, ASampleExtendsOnlyAStrokeThePageStarted) {
    const InkInputSample last = filterSampleAt(100, 100);
    // The state holds only the address of the last sample, so that sample must outlive the state
    // and the copies made from it.
    const NativeInkStrokeState drawing{.boardInputEnabled = true,
                                       .activePointer = 1,
                                       .drawingStroke = true,
                                       .lastSample = &last,
                                       .viewportWidth = 1280,
                                       .viewportHeight = 720};
    struct Case {
        const char* what;
        NativeInkStrokeState stroke;
        bool accepted;
    };
    // Takes a copy of the accepted state and changes one field of it; the shared baseline stays as
    // it is for the next row.
    auto with = [&drawing](auto change) {
        NativeInkStrokeState state = drawing;
        change(state);
        return state;
    };
    // A null last sample is accepted: with nothing to compare against, the first sample of a
    // stroke cannot be a repeat or too old.
    const Case cases[] = {
        {"a stroke under way", drawing, true},
        {"its first sample", with([](auto& s) { s.lastSample = nullptr; }), true},
        {"board input off", with([](auto& s) { s.boardInputEnabled = false; }), false},
        {"no gesture", with([](auto& s) { s.activePointer.reset(); }), false},
        {"the reserved pointer", with([](auto& s) { s.activePointer = kReserved; }), false},
        {"a shape, not a stroke", with([](auto& s) { s.drawingStroke = false; }), false},
    };
    NativeInkSampleFilter filter(kReserved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sample lies inside the viewport, away from the last one, and no region is given, so
        // the stroke state alone decides the answer.
        EXPECT_EQ(filter.extendsStroke(filterSampleAt(400, 400), c.stroke,
                                       [] { return NativeInkSampleFilter::Regions{}; }),
                  c.accepted);
    }
}

TEST(NativeInkSampleFilterTest, AcceptanceFollowsThePositionAndTimeRules) {
    const InkInputSample last = filterSampleAt(100, 100, 1000);
    const NativeInkStrokeState stroke{.boardInputEnabled = true,
                                      .activePointer = 1,
                                      .drawingStroke = true,
                                      .lastSample = &last,
                                      .viewportWidth = 1280,
                                      .viewportHeight = 720};
    struct Case {
        const char* what;
        InkInputSample sample;
        bool accepted;
    };
    // Both viewport corners belong to the viewport, so (1280, 720) passes and x = 1280.5 does not.
    // The toolbar owns its edges too: (500, 20) and (700, 60) are refused, while y = 61 passes. A
    // repeat needs both coordinates to match: at time 1000, (100, 100) is dropped and (100, 101)
    // is kept. Time 999 is refused because it lies before the last sample's 1000.
    const Case cases[] = {
        {"inside", filterSampleAt(400, 400), true},
        {"same position as the last sample", filterSampleAt(100, 100), false},
        {"older than the last sample", filterSampleAt(400, 420, 999), false},
        {"same time, same x, other y", filterSampleAt(100, 101), true},
        {"on the viewport's bottom-right corner", filterSampleAt(1280, 720), true},
        {"on the viewport's top-left corner", filterSampleAt(0, 0), true},
        {"just outside the viewport", filterSampleAt(1280.5, 300), false},
        {"above the viewport", filterSampleAt(300, -0.5), false},
        {"x not a number", filterSampleAt(kNaN, 300), false},
        {"y infinite", filterSampleAt(300, kInfinity), false},
        {"on the toolbar's top-left edge", filterSampleAt(kToolbar.left, kToolbar.top), false},
        {"on the toolbar's bottom-right edge", filterSampleAt(kToolbar.right, kToolbar.bottom),
         false},
        {"just below the toolbar", filterSampleAt(kToolbar.left, kToolbar.bottom + 1), true},
    };
    const NativeInkSampleFilter filter(kReserved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(filter.extendsStroke(c.sample, stroke,
                                       [] { return NativeInkSampleFilter::Regions{kToolbar}; }),
                  c.accepted);
    }
}

TEST(NativeInkSampleFilterTest, TheRegionsAreAskedOnlyForASampleThatCouldExtendTheStroke) {
    int asked = 0;
    const auto regions = [&asked] {
        ++asked;
        return NativeInkSampleFilter::Regions{};
    };
    const NativeInkSampleFilter filter(kReserved);
    const NativeInkStrokeState noInput{};
    EXPECT_FALSE(filter.extendsStroke(filterSampleAt(10, 10), noInput, regions));
    // The state would accept a stroke here, but x = -1 is left of the viewport. The refusal must
    // come before the callback, just as it does for the default state above.
    EXPECT_FALSE(filter.extendsStroke(filterSampleAt(-1, 10),
                                      {.boardInputEnabled = true,
                                       .activePointer = 1,
                                       .drawingStroke = true,
                                       .viewportWidth = 100,
                                       .viewportHeight = 100},
                                      regions));
    EXPECT_EQ(asked, 0);
}

TEST(NativeInkSampleFilterTest, CountsTheOptionalReadingsOfAcceptedSamples) {
    NativeInkSampleFilter filter(kReserved);
    // Of the four samples, the second and third count as having pressure. Only the third counts
    // for tilt: the fourth passes 0.1 but leaves the next value empty, and one of the two is not
    // enough. The third is also the only one with a value for azimuth.
    filter.countAccepted(testing::sampleAt(1, 1));
    filter.countAccepted(testing::pressureSampleAt(2, 2, 0.5));
    filter.countAccepted(
        InkInputSample(1, 3, 3, at(0), 1.0, true, InputDeviceKind::pen, 0.1, 0.2, 0.3));
    filter.countAccepted(
        InkInputSample(1, 4, 4, at(0), 1.0, false, InputDeviceKind::pen, 0.1, std::nullopt));
    EXPECT_EQ(
        filter.counts(),
        (NativeInputSampleCounts{
            .samples = 4, .pressureAvailable = 2, .tiltAvailable = 1, .azimuthAvailable = 1}));
}

}  // namespace
}  // namespace corvane
