/*
 * Checks which displays count as usable by spoiling one property of a good display at a time. Most
 * cases go through a table, and a last one spoils the visible frame alone.
 */
#include "platform/DisplayInfo.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace corvane {
namespace {

constexpr double kDisplayNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

// Puts the same bounds in both frames, so a bad rectangle in the table affects both.
DisplayInfo display(DisplayBounds bounds, double scale = 2.0, std::string id = "screen-1") {
    return DisplayInfo{std::move(id), bounds, bounds, scale, true};
}

TEST(DisplayInfoTest, UsableOnlyWithANameFiniteFramesAndAPositiveScale) {
    struct Row {
        const char* name;
        DisplayInfo info;
        bool usable;
    };
    // A negative origin is fine, but the size must be positive. In the overflow row each number is
    // finite, yet the far edge kMax + kMax is infinite.
    const std::vector<Row> rows = {
        {"plain", display({0, 0, 1920, 1080}), true},
        {"negative origin", display({-1920, -200, 1920, 1080}), true},
        {"zero width", display({0, 0, 0, 1080}), false},
        {"negative height", display({0, 0, 1920, -1}), false},
        {"NaN x", display({kDisplayNaN, 0, 1920, 1080}), false},
        {"far edge overflows", display({kMax, 0, kMax, 1080}), false},
        {"blank id", display({0, 0, 1920, 1080}, 2.0, " \t"), false},
        {"scale 0", display({0, 0, 1920, 1080}, 0.0), false},
        {"scale NaN", display({0, 0, 1920, 1080}, kDisplayNaN), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.info.isUsable(), row.usable) << row.name;
    }
    // Only the visible frame is bad here, which shows that a good full frame is not enough.
    DisplayInfo unusableVisible = display({0, 0, 1920, 1080});
    unusableVisible.visibleBounds.height = 0;
    EXPECT_FALSE(unusableVisible.isUsable());
}

}  // namespace
}  // namespace corvane
