/*
 * Checks how a display's size becomes a label and which displays count as usable. Both tests begin
 * with a valid display and change its fields, so each result follows from the values set just
 * before it.
 */
#include "app/controllers/OverlayDisplayInfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane {
namespace {

OverlayDisplayInfo display() {
    return {"69733248", {0, 0, 1920, 1080}, {0, 25, 1920, 1055}, 2.0, true};
}

TEST(OverlayDisplayInfoTest, LabelRoundsHalvesAwayFromZeroAndMarksThePrimary) {
    auto info = display();
    // 799.5 rounds up to 800 and 600.4 down to 600.
    info.bounds = {0, 0, 799.5, 600.4};
    EXPECT_EQ(info.label(), "800 x 600 primary");
    info.primary = false;
    EXPECT_EQ(info.label(), "800 x 600");
    // -0.4 must print as 0 without a minus sign. 2.5 becomes 3, where rounding halves to even
    // would give 2.
    info.bounds = {0, 0, -0.4, 2.5};
    EXPECT_EQ(info.label(), "0 x 3");
    // Neither value fits an integer. Only the first six characters are compared, so the text for
    // 1e300 is left open.
    info.bounds = {0, 0, std::numeric_limits<double>::quiet_NaN(), 1e300};
    EXPECT_EQ(info.label().substr(0, 6), "nan x ") << "no undefined conversion";
}

TEST(OverlayDisplayInfoTest, UsableNeedsAnIdBoundsAndAScale) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(OverlayDisplayInfo&);
        bool usable;
    };
    const Case cases[] = {
        {"as reported", [](OverlayDisplayInfo&) {}, true},
        {"blank id", [](OverlayDisplayInfo& d) { d.id = " \t"; }, false},
        {"scale zero", [](OverlayDisplayInfo& d) { d.scaleFactor = 0; }, false},
        {"scale not a number", [](OverlayDisplayInfo& d) { d.scaleFactor = nan; }, false},
        {"visible width zero", [](OverlayDisplayInfo& d) { d.visibleBounds.width = 0; }, false},
        {"negative height", [](OverlayDisplayInfo& d) { d.bounds.height = -1; }, false},
        {"infinite x", [](OverlayDisplayInfo& d) { d.bounds.x = inf; }, false},
        {"far edge overflows",
         [](OverlayDisplayInfo& d) {
             // Each number is finite, but x plus width is 3.4e308, beyond the largest double of
             // about 1.8e308, so the far edge becomes infinite.
             d.bounds = {1.7e308, 0, 1.7e308, 10};
         },
         false},
        {"negative origin", [](OverlayDisplayInfo& d) { d.bounds.x = -1920; }, true},
    };
    for (const auto& c : cases) {
        auto info = display();
        c.change(info);
        EXPECT_EQ(info.isUsable(), c.usable) << c.label;
    }
}

}  // namespace
}  // namespace corvane
