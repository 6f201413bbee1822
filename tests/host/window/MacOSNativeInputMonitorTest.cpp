/*
 * Drives the pointer monitor through a fake capture and checks the maps it sends to its window.
 * startIfEnabled installs a handler in the capture, each simulated move calls that handler, and
 * the resulting map lands in sent; stop clears the handler again. Numbering and time stamps carry
 * on inside one monitor, so the tests about them keep the same monitor across restarts.
 */
#include "host/window/MacOSNativeInputMonitor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "host/support/FakeHostServices.h"

namespace corvane::host {
namespace {

using ::testing::ElementsAre;
using testing::FakePointerCapture;
using toolkit::Map;
using toolkit::Value;

// The overlay window's top-left corner lies at (100, 50) on the screen; it lets clicks left of
// x = 130 through.
class NativeInputMonitorTest : public ::testing::Test {
  protected:
    // The callbacks read the fixture's fields when called, so a test can change the clock or the
    // permission flag after the monitor is made. The fixture must outlive the monitor.
    MacOSNativeInputMonitor makeMonitor(bool enabled) {
        return MacOSNativeInputMonitor(
            enabled, capture, [this] { return instantFromEpochMicros(clockMicros); },
            MacOSNativeInputMonitor::Window{[this] { return permissionRequired; },
                                            [](double x, double y) {
                                                return BoardLogicalPoint{x - 100, y - 50};
                                            },
                                            [](double x, double) { return x >= 130; },
                                            [this](const Map& event) { sent.push_back(event); }});
    }

    void move(PointerEvent event) {
        ASSERT_TRUE(capture.handler) << "not watching";
        capture.handler(event);
    }
    void moveMouse(double x, double y) { move(PointerEvent{x, y}); }

    // For tests that receive samples only: the permission notice has no sequence entry to read.
    std::vector<std::int64_t> sequences() const {
        std::vector<std::int64_t> numbers;
        for (const Map& event : sent) {
            numbers.push_back(*event.get("sequence").asInt());
        }
        return numbers;
    }

    FakePointerCapture capture;
    bool permissionRequired = false;
    // Microseconds since the epoch. It moves only when a test changes it, so stamps can be
    // compared exactly.
    std::int64_t clockMicros = 1'700'000'000'000'000;
    std::vector<Map> sent;
};

TEST_F(NativeInputMonitorTest, AMouseEventGivesTheTenEntrySampleInWindowCoordinates) {
    MacOSNativeInputMonitor monitor = makeMonitor(true);
    monitor.startIfEnabled();
    moveMouse(100, 50);
    // The limit of 130 is compared with the screen's x: 130.5 makes this sample local, while the
    // window's 30.5 would have made it global.
    moveMouse(130.5, 51);
    EXPECT_THAT(sent, ElementsAre(Map{{"type", "input:sample"},
                                      {"pointerId", 1},
                                      {"sequence", 1},
                                      {"x", 0.0},
                                      {"y", 0.0},
                                      {"timestampMicros", clockMicros},
                                      {"pressure", 1.0},
                                      {"pressureAvailable", false},
                                      {"deviceKind", "mouse"},
                                      {"source", "global"}},
                                  Map{{"type", "input:sample"},
                                      {"pointerId", 1},
                                      {"sequence", 2},
                                      {"x", 30.5},
                                      {"y", 1.0},
                                      {"timestampMicros", clockMicros},
                                      {"pressure", 1.0},
                                      {"pressureAvailable", false},
                                      {"deviceKind", "mouse"},
                                      {"source", "local"}}));
}

// Pressure above zero is reported, capped at 1; zero, negative or NaN counts as unavailable, and
// 1.0 is sent in its place. The azimuth is the angle of the tilt vector, from tiltX towards tiltY:
// tilts (0, 0.5) give pi / 2 and (-0.5, 0) give pi.
TEST_F(NativeInputMonitorTest, PenPressureIsClampedAndTiltGivesTheAzimuth) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        PointerEvent event;
        double pressure;
        bool pressureAvailable;
        const char* deviceKind;
        std::optional<double> azimuth;
    };
    const std::vector<Case> cases = {
        {{0, 0, true, 1.3}, 1.0, true, "pen", std::nullopt},
        {{0, 0, true, 0.4}, 0.4, true, "pen", std::nullopt},
        {{0, 0, true, 0.0}, 1.0, false, "pen", std::nullopt},
        {{0, 0, true, -0.2}, 1.0, false, "pen", std::nullopt},
        {{0, 0, true, kNaN}, 1.0, false, "pen", std::nullopt},
        {{0, 0, true, 0.5, 0.0, 0.5}, 0.5, true, "pen", std::numbers::pi / 2},
        {{0, 0, true, 0.5, -0.5, 0.0}, 0.5, true, "pen", std::numbers::pi},
        // A mouse has neither pressure nor tilt, whatever the event holds.
        {{0, 0, false, 0.7, 0.3, 0.3}, 1.0, false, "mouse", std::nullopt},
    };
    MacOSNativeInputMonitor monitor = makeMonitor(true);
    monitor.startIfEnabled();
    for (const Case& c : cases) {
        sent.clear();
        move(c.event);
        // Each event must give exactly one sample; front() below is undefined on an empty vector.
        ASSERT_EQ(sent.size(), 1U);
        const Map& sample = sent.front();
        EXPECT_EQ(sample.get("pressure"), Value(c.pressure)) << c.event.pressure;
        EXPECT_EQ(sample.get("pressureAvailable"), Value(c.pressureAvailable));
        EXPECT_EQ(sample.get("deviceKind"), Value(c.deviceKind));
        // Tilt adds five entries to the ten of a plain sample. Without tilt they are left out, not
        // sent as zero or false.
        if (c.azimuth) {
            ASSERT_EQ(sample.size(), 15U);
            EXPECT_EQ(sample.get("tiltAvailable"), Value(true));
            EXPECT_EQ(sample.get("tiltX"), Value(c.event.tiltX));
            EXPECT_EQ(sample.get("tiltY"), Value(c.event.tiltY));
            EXPECT_EQ(sample.get("azimuthAvailable"), Value(true));
            EXPECT_DOUBLE_EQ(*sample.get("azimuth").asDouble(), *c.azimuth);
        } else {
            EXPECT_EQ(sample.size(), 10U);
        }
    }
}

// Only finite points take a number: x = 110 gets 1, the two bad points get none, 111 gets 2, and
// 112 gets 3 after the restart.
TEST_F(NativeInputMonitorTest, SequenceNumbersCarryOnAcrossRestartsAndSkipNoPoints) {
    MacOSNativeInputMonitor monitor = makeMonitor(true);
    monitor.startIfEnabled();
    moveMouse(110, 60);
    // A point that is not finite is dropped without using a number.
    moveMouse(std::numeric_limits<double>::infinity(), 60);
    moveMouse(110, std::numeric_limits<double>::quiet_NaN());
    moveMouse(111, 60);
    monitor.stop();
    EXPECT_FALSE(capture.handler);
    monitor.startIfEnabled();
    moveMouse(112, 60);
    EXPECT_THAT(sequences(), ElementsAre(1, 2, 3));
}

TEST_F(NativeInputMonitorTest, StampsNeverGoBackWhenTheWallClockIsSetBack) {
    MacOSNativeInputMonitor monitor = makeMonitor(true);
    monitor.startIfEnabled();
    const std::int64_t start = clockMicros;
    moveMouse(110, 60);
    // Five seconds back: the next stamp is held at the last one sent. At start + 7 the clock has
    // passed that value, and stamps follow it again.
    clockMicros -= 5'000'000;
    moveMouse(111, 60);
    clockMicros = start + 7;
    moveMouse(112, 60);
    std::vector<std::int64_t> stamps;
    for (const Map& event : sent) {
        stamps.push_back(*event.get("timestampMicros").asInt());
    }
    EXPECT_THAT(stamps, ElementsAre(start, start, start + 7));
}

// The missing permission brings a notice but does not stop the watching, so the move still gives a
// sample. Of the three start calls the second does nothing, which leaves two notices and two
// capture starts.
TEST_F(NativeInputMonitorTest, EachStartWithoutInputPermissionSendsTheNoticeFirst) {
    permissionRequired = true;
    MacOSNativeInputMonitor monitor = makeMonitor(true);
    monitor.startIfEnabled();
    monitor.startIfEnabled();  // already watching: nothing
    moveMouse(110, 60);
    monitor.stop();
    monitor.startIfEnabled();
    const Map notice{{"type", "input:permissionRequired"}, {"reason", "permissionRequired"}};
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0], notice);
    EXPECT_EQ(sent[1].get("type"), Value("input:sample"));
    EXPECT_EQ(sent[2], notice);
    EXPECT_EQ(capture.starts, 2);
}

// The permission is missing here as well, so an empty sent shows that a disabled monitor withholds
// the notice too.
TEST_F(NativeInputMonitorTest, SwitchedOffItNeverWatches) {
    permissionRequired = true;
    MacOSNativeInputMonitor monitor = makeMonitor(false);
    monitor.startIfEnabled();
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(capture.starts, 0);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace corvane::host
