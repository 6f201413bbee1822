#include "host/linux/X11PointerTranslator.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host/linux/X11ServerTime.h"

namespace corvane::host {
namespace {

using Kind = RawPointerEvent::Kind;

constexpr int kMouse = 8;
constexpr int kPen = 12;

// A mouse with x, y and two scroll axes; a pen with x, y, pressure 0..2048 and tilt -64..63.
X11PointerTranslator translatorWithDevices() {
    X11PointerTranslator translator;
    PointerDeviceAxes mouse;
    mouse.scroll = {2, 3};
    translator.setDevice(kMouse, mouse);
    PointerDeviceAxes pen;
    pen.pressure = ValuatorAxis{2, 0, 2048};
    pen.tiltX = ValuatorAxis{3, -64, 63};
    pen.tiltY = ValuatorAxis{4, -64, 63};
    translator.setDevice(kPen, pen);
    return translator;
}

TEST(X11PointerTranslatorTest, ScrollingIsNotPointing) {
    X11PointerTranslator translator = translatorWithDevices();
    for (const int wheel : {4, 5, 6, 7}) {
        EXPECT_FALSE(translator.translate({Kind::buttonPress, kMouse, wheel, {}})) << wheel;
        EXPECT_FALSE(translator.translate({Kind::buttonRelease, kMouse, wheel, {}})) << wheel;
    }
    EXPECT_FALSE(translator.translate({Kind::motion, kMouse, 0, {{2, 15.0}}}));
    EXPECT_FALSE(translator.translate({Kind::motion, kMouse, 0, {{2, 15.0}, {3, 1.0}}}));

    for (const RawPointerEvent& event : std::vector<RawPointerEvent>{
             {Kind::buttonPress, kMouse, 1, {}},
             {Kind::buttonRelease, kMouse, 3, {}},
             {Kind::buttonPress, kMouse, 8, {}},
             {Kind::motion, kMouse, 0, {{0, 3.0}, {2, 15.0}}},
             {Kind::motion, kMouse, 0, {}},
         }) {
        const auto result = translator.translate(event);
        ASSERT_TRUE(result) << event.button;
        EXPECT_FALSE(result->tabletPoint);
    }
}

TEST(X11PointerTranslatorTest, APenReportsItsLatestPressureAndTiltInUnitRanges) {
    X11PointerTranslator translator = translatorWithDevices();
    auto pen = translator.translate({Kind::motion, kPen, 0, {{0, 10.0}, {2, 1024.0}}});
    ASSERT_TRUE(pen);
    EXPECT_TRUE(pen->tabletPoint);
    EXPECT_DOUBLE_EQ(pen->pressure, 0.5);
    EXPECT_EQ(pen->tiltX, 0.0);

    // A raw event leaves out what did not change.
    pen = translator.translate({Kind::motion, kPen, 0, {{3, -64.0}, {4, 31.5}}});
    ASSERT_TRUE(pen);
    EXPECT_DOUBLE_EQ(pen->pressure, 0.5);
    EXPECT_DOUBLE_EQ(pen->tiltX, -1.0);
    EXPECT_DOUBLE_EQ(pen->tiltY, 0.5);

    pen = translator.translate({Kind::buttonRelease, kPen, 1, {{2, 0.0}, {3, 63.0}}});
    ASSERT_TRUE(pen);
    EXPECT_EQ(pen->pressure, 0.0);
    EXPECT_DOUBLE_EQ(pen->tiltX, 1.0);

    // Devices forgotten are asked for anew; until then a device counts as a mouse.
    translator.forgetDevices();
    EXPECT_FALSE(translator.knowsDevice(kPen));
}

TEST(X11ServerTimeTest, StampsKeepRisingAcrossTheWrapOfTheServerClock) {
    X11ServerTime time;
    EXPECT_DOUBLE_EQ(time.seconds(4'294'967'000U), 4'294'967.0);
    // 296 ms later the 32-bit clock has wrapped.
    EXPECT_DOUBLE_EQ(time.seconds(0), 4'294'967.296);
    EXPECT_DOUBLE_EQ(time.seconds(1'000), 4'294'968.296);
    // An event stamped before the latest one read, from before the wrap, stays before it.
    EXPECT_DOUBLE_EQ(time.seconds(4'294'967'200U), 4'294'967.2);
    EXPECT_DOUBLE_EQ(time.seconds(2'000), 4'294'969.296);
}

}  // namespace
}  // namespace corvane::host
