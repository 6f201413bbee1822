/*
 * Covers recording draw calls into a device draw list and replaying that list onto pixels. The
 * first test draws on a canvas, asks whether the recording is complete and then takes it. The
 * second bypasses the canvas: a shape builder sends the same shape once straight to a rasterizer
 * and once into a list, which is then replayed in bands of rows and compared pixel by pixel. The
 * last one checks the area the canvas reports as visible once it has been scaled.
 */
#include "rendering/raster/RecordingRasterCanvas.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>

#include "rendering/raster/CoverageRasterizer.h"
#include "rendering/raster/DeviceDrawList.h"
#include "rendering/raster/DeviceShapeBuilder.h"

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
             // Lengths double along x only, so a stroke 3 wide has no single width in device
             // pixels here.
             c.scale(2.0, 1.0);
             c.drawLine({0, 0}, {9, 9}, ink());
         },
         false},
        {"uneven scale undone",
         [](auto& c) {
             c.save();
             c.scale(2.0, 1.0);
             c.restore();
             // The uneven scale is gone by now: what counts is the transform in force at the draw,
             // not one set earlier and restored.
             c.drawLine({0, 0}, {9, 9}, ink());
         },
         true},
    };
    RecordingRasterCanvas canvas(200, 100);
    for (const Case& test : cases) {
        // One canvas serves all cases, and some leave a scale or an incomplete recording behind.
        // The restart has to clear both, or a case would be judged by the one before it.
        canvas.restart();
        test.draw(canvas);
        EXPECT_EQ(canvas.complete(), test.complete) << test.name;
        const DeviceDrawList recording = canvas.takeRecording();
        if (test.complete) {
            EXPECT_FALSE(recording.empty()) << test.name;
        }
    }
}

// Replayed band by band, a recording gives the pixels of drawing the same shapes straight onto
// the image, also for shapes that reach far beyond it on both sides (a disc of many edges around
// the image, strokes wider than the int range) and when only some columns are needed.
TEST(RecordingRasterCanvasTest, ReplaysShapesFarLargerThanTheImageExactly) {
    constexpr int kWidth = 120;
    constexpr int kHeight = 90;
    // Does not divide the height, so the last band is shorter: rows 0 to 32, 32 to 64 and 64 to
    // 90.
    constexpr int kBand = 32;
    const auto wide = [](double width) {
        return CanvasPaint::stroked(ArgbColor(0xFF2040A0u), width);
    };
    struct Case {
        std::string name;
        std::function<void(DeviceShapeBuilder&, RasterSink&)> draw;
    };
    const std::vector<Case> cases = {
        {"disc around the image",
         [](DeviceShapeBuilder& b, RasterSink& sink) {
             // The corners of the image are 75 from the centre, so the disc covers the whole image
             // and its edge lies entirely outside.
             b.drawCircle({60, 45}, 400, CanvasPaint::filled(ArgbColor(0xC0FF0000u)), sink);
         }},
        {"line 8e9 wide",
         [&](DeviceShapeBuilder& b, RasterSink& sink) {
             // Half the width is 4e9, beyond the 2147483647 a 32-bit int can hold, so the
             // outline's corners cannot be turned into int coordinates.
             b.drawLine({30, 20}, {90, 50}, wide(8e9), sink);
         }},
        {"outline 1e12 wide",
         [&](DeviceShapeBuilder& b, RasterSink& sink) {
             b.drawRect({30, 20, 90, 50}, wide(1e12), sink);
         }},
    };
    // The rasterizer gets a raw pointer into the image's pixels, so the image must outlive it and
    // keep its buffer. The image is cleared first because a fresh QImage has uninitialized
    // contents.
    const auto rasterizerOver = [](QImage& image) {
        image.fill(0);
        return CoverageRasterizer(reinterpret_cast<std::uint32_t*>(image.bits()), kWidth, kHeight,
                                  image.bytesPerLine(), 0, 0, kWidth, kHeight);
    };
    struct Columns {
        int left;
        int right;
    };
    for (const Case& test : cases) {
        QImage direct(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        CoverageRasterizer straight = rasterizerOver(direct);
        DeviceShapeBuilder builder(0, kHeight);
        test.draw(builder, straight);
        // Without a painted centre, two blank images would agree and the comparison below would
        // prove nothing.
        EXPECT_GT(qAlpha(direct.pixel(kWidth / 2, kHeight / 2)), 0) << test.name;
        DeviceDrawList recording;
        // The list is a sink just like the rasterizer, so the same builder and the same calls feed
        // both.
        test.draw(builder, recording);
        // The second range asks for 20 columns in the middle; pixels outside the range are not
        // compared, as the replay need not get them right.
        for (const Columns columns : {Columns{0, kWidth}, Columns{50, 70}}) {
            QImage banded(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
            CoverageRasterizer rasterizer = rasterizerOver(banded);
            rasterizer.setNeededColumns(columns.left, columns.right);
            PolygonEdges scratch;
            for (int top = 0; top < kHeight; top += kBand) {
                const int bottom = std::min(top + kBand, kHeight);
                // The rasterizer's rows and the replayed range have to name the same band, so both
                // take the same top and bottom.
                rasterizer.setRows(top, bottom);
                recording.replay(rasterizer, top, bottom, scratch);
            }
            for (int y = 0; y < kHeight; ++y) {
                for (int x = columns.left; x < columns.right; ++x) {
                    ASSERT_EQ(banded.pixel(x, y), direct.pixel(x, y))
                        << test.name << ", columns " << columns.left << ".." << columns.right
                        << ", at " << x << "," << y;
                }
            }
        }
    }
}

TEST(RecordingRasterCanvasTest, ShowsTheWholeImageUnderItsScale) {
    RecordingRasterCanvas canvas(300, 200);
    canvas.scale(1.5, 1.5);
    const std::optional<CanvasRect> visible = canvas.visibleArea();
    ASSERT_TRUE(visible.has_value());
    // 300 device pixels at scale 1.5 show 200 units, and 200 pixels show about 133.3.
    EXPECT_DOUBLE_EQ(visible->right, 200.0);
    EXPECT_DOUBLE_EQ(visible->bottom, 200.0 / 1.5);
}

}  // namespace
}  // namespace corvane
