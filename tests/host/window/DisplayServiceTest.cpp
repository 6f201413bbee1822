#include "host/window/DisplayService.h"

#include <gtest/gtest.h>

#include "host/support/FakeHostServices.h"
#include "host/window/ScreenCoordinates.h"

namespace corvane::host {
namespace {

using testing::FakeScreenSource;
using toolkit::Map;
using toolkit::Value;

// A 1440x900 laptop with a 1920x1080 screen to its right, tops aligned: in the channel's
// coordinates (y up from the laptop's bottom-left corner) the second one sits at (1440, -180);
// in the toolkit's (y down from the top-left of the desktop) at (1440, 0). The laptop has a
// 27-pixel panel at its top, the monitor a 40-pixel one at its bottom.
FakeScreenSource laptopAndMonitor() {
    FakeScreenSource source;
    source.list = {
        {60, "Built-in Display", {0, 0, 1440, 900}, {0, 27, 1440, 873}, 2},
        {std::nullopt, "", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1040}, 1},
    };
    source.main = 1;
    return source;
}

TEST(ScreenCoordinatesTest, FlipsAboutTheFirstScreensBottomEdgeAndBack) {
    const ScreenCoordinates coordinates(Rect{0, 0, 1440, 900});
    EXPECT_EQ(coordinates.toChannel({0, 0, 1440, 900}), (Rect{0, 0, 1440, 900}));
    EXPECT_EQ(coordinates.toChannel({1440, 0, 1920, 1080}), (Rect{1440, -180, 1920, 1080}));
    EXPECT_EQ(coordinates.fromChannel({1440, -180, 1920, 1080}), (Rect{1440, 0, 1920, 1080}));
    // A window at the channel's origin, 300 high, has its top 300 above the first screen's
    // bottom edge.
    EXPECT_EQ(coordinates.fromChannel({0, 0, 400, 300}), (Rect{0, 600, 400, 300}));

    const ScreenCoordinates shifted(Rect{-1280, 40, 1280, 1024});
    for (const Rect& rect :
         {Rect{0, 0, 1, 1}, Rect{-1280.5, 37.25, 640, 480}, Rect{3000, -2000, 10, 20}}) {
        EXPECT_EQ(shifted.fromChannel(shifted.toChannel(rect)), rect);
        EXPECT_EQ(shifted.toChannel(shifted.fromChannel(rect)), rect);
    }
}

TEST(ScreenCoordinatesTest, DevicePixelsShrinkByTheirOwnScreensScale) {
    // A 2880 by 1800 device-pixel screen at scale 2, and a 1920 by 1080 one at scale 1 to the
    // right of it: each keeps its top-left corner, so the second starts at 2880 either way.
    const std::vector<ScreenDescription> screens = {
        {1, "", {0, 0, 1440, 900}, {0, 0, 1440, 900}, 2},
        {2, "", {2880, 0, 1920, 1080}, {2880, 0, 1920, 1080}, 1},
    };
    EXPECT_EQ(ScreenCoordinates::fromDevicePixels(screens, {0, 0}), (Point{0, 0}));
    EXPECT_EQ(ScreenCoordinates::fromDevicePixels(screens, {2879, 1799}), (Point{1439.5, 899.5}));
    EXPECT_EQ(ScreenCoordinates::fromDevicePixels(screens, {2880, 10}), (Point{2880, 10}));
    // Below the second screen lies no screen: the point stays as it is.
    EXPECT_EQ(ScreenCoordinates::fromDevicePixels(screens, {3000, 1500}), (Point{3000, 1500}));
}

TEST(DisplayServiceTest, DescribesEachScreenInTheChannelsCoordinates) {
    const FakeScreenSource source = laptopAndMonitor();
    const toolkit::List displays = DisplayService(source).displayTopology();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0], Value(Map{{"id", "screen-60"},
                                     {"nativeDisplayId", 60},
                                     {"name", "Built-in Display"},
                                     {"x", 0.0},
                                     {"y", 0.0},
                                     {"width", 1440.0},
                                     {"height", 900.0},
                                     {"visibleX", 0.0},
                                     {"visibleY", 0.0},
                                     {"visibleWidth", 1440.0},
                                     {"visibleHeight", 873.0},
                                     {"scaleFactor", 2.0},
                                     {"primary", false}}));
    // Without an output number the index stands in; without a name, "Display" and the index + 1.
    EXPECT_EQ(displays[1], Value(Map{{"id", "screen-1"},
                                     {"nativeDisplayId", 1},
                                     {"name", "Display 2"},
                                     {"x", 1440.0},
                                     {"y", -180.0},
                                     {"width", 1920.0},
                                     {"height", 1080.0},
                                     {"visibleX", 1440.0},
                                     {"visibleY", -140.0},
                                     {"visibleWidth", 1920.0},
                                     {"visibleHeight", 1040.0},
                                     {"scaleFactor", 1.0},
                                     {"primary", true}}));
}

TEST(DisplayServiceTest, VirtualDesktopIsTheUnionOfAllScreens) {
    const FakeScreenSource source = laptopAndMonitor();
    EXPECT_EQ(DisplayService(source).virtualDesktopBounds(),
              (Map{{"x", 0.0}, {"y", -180.0}, {"width", 3360.0}, {"height", 1080.0}}));

    FakeScreenSource one;
    one.list = {{std::nullopt, "", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1}};
    EXPECT_EQ(DisplayService(one).virtualDesktopBounds(),
              (Map{{"x", 0.0}, {"y", 0.0}, {"width", 1920.0}, {"height", 1080.0}}));

    // No screen: zeros, as integers.
    const FakeScreenSource none;
    EXPECT_EQ(DisplayService(none).virtualDesktopBounds(),
              (Map{{"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}}));
    EXPECT_TRUE(DisplayService(none).displayTopology().empty());
}

}  // namespace
}  // namespace corvane::host
