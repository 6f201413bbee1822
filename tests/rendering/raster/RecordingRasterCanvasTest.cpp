#include "rendering/raster/RecordingRasterCanvas.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace corvane {
namespace {

CanvasPaint ink() {
    return CanvasPaint::stroked(ArgbColor(0xFF2040A0u), 3.0);
}

// A recording is complete only when the rasterizer would have drawn every call itself; anything
// it leaves to QPainter must send the whole command through a real canvas.
TEST(RecordingRasterCanvasTest, KeepsOnlyWhatTheRasterizerDraws) {
    struct Case {
        std::string name;
        std::function<void(RecordingRasterCanvas&)> draw;
        bool complete;
    };
    const std::vector<Case> cases = {
        {"line",
         [](auto& c) {
             c.drawLine({10, 10}, {60, 40}, ink());
         },
         true},
        {"filled oval, scaled",
         [](auto& c) {
             c.scale(2.0, 2.0);
             c.drawOval({10, 10, 40, 30}, CanvasPaint::filled(ArgbColor(0x80FF0000u)));
         },
         true},
        {"stroked path",
         [](auto& c) {
             CanvasPath path;
             path.moveTo(5, 5);
             path.quadTo(40, 0, 70, 50);
             c.drawPath(path, ink());
         },
         true},
        {"text",
         [](auto& c) {
             c.drawText(c.layoutText("Hi", {}), {5, 5});
         },
         false},
        {"blurred glow",
         [](auto& c) {
             CanvasPaint glow = ink();
             glow.blurSigma = 4.0;
             c.drawCircle({30, 30}, 10, glow);
         },
         false},
        {"hairline",
         [](auto& c) {
             c.drawRect({5, 5, 50, 50}, CanvasPaint::stroked({}, 0.0));
         },
         false},
        {"not anti-aliased",
         [](auto& c) {
             CanvasPaint sharp = ink();
             sharp.antiAlias = false;
             c.drawLine({0, 0}, {9, 9}, sharp);
         },
         false},
        {"uneven scale",
         [](auto& c) {
             c.scale(2.0, 1.0);
             c.drawLine({0, 0}, {9, 9}, ink());
         },
         false},
        {"uneven scale undone",
         [](auto& c) {
             c.save();
             c.scale(2.0, 1.0);
             c.restore();
             c.drawLine({0, 0}, {9, 9}, ink());
         },
         true},
    };
    RecordingRasterCanvas canvas(200, 100);
    for (const Case& test : cases) {
        canvas.restart();
        test.draw(canvas);
        EXPECT_EQ(canvas.complete(), test.complete) << test.name;
        const DeviceDrawList recording = canvas.takeRecording();
        if (test.complete) {
            EXPECT_FALSE(recording.empty()) << test.name;
        }
    }
}

TEST(RecordingRasterCanvasTest, ShowsTheWholeImageUnderItsScale) {
    RecordingRasterCanvas canvas(300, 200);
    canvas.scale(1.5, 1.5);
    const std::optional<CanvasRect> visible = canvas.visibleArea();
    ASSERT_TRUE(visible.has_value());
    EXPECT_DOUBLE_EQ(visible->right, 200.0);
    EXPECT_DOUBLE_EQ(visible->bottom, 200.0 / 1.5);
}

}  // namespace
}  // namespace corvane
