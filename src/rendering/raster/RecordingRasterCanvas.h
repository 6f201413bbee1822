#pragma once

#include <vector>

#include "rendering/canvas/BoardCanvas.h"
#include "rendering/raster/DeviceDrawList.h"
#include "rendering/raster/DeviceShapeBuilder.h"

namespace corvane {

// A canvas over an image of `width` × `height` device pixels that paints nothing: it keeps the
// fills and capsules a `QtBoardCanvas` on that image would cover, in a `DeviceDrawList`, so that
// the same pixels can be covered later band by band. What the rasterizer does not draw (text,
// blurred paints, hairlines, a transform that does not scale evenly) cannot be kept: the
// recording is then not `complete` and must be painted through a real canvas instead.
//
// Needs no QPainter and no application: recordings can be made on any thread.
class RecordingRasterCanvas final : public BoardCanvas {
  public:
    RecordingRasterCanvas(int width, int height)
        : RecordingRasterCanvas(width, height, 0, height) {}
    // Keeps only what covers device rows top..bottom, with the pixels it gives them: what lies
    // far off those rows is left out of the recording.
    RecordingRasterCanvas(int width, int height, int top, int bottom)
        : width_(width), height_(height), shapes_(top, bottom) {}

    // Starts a new recording (keeping the scratch memory of the last one).
    void restart();

    bool complete() const { return complete_; }
    DeviceDrawList takeRecording();

    void save() override;
    void restore() override;
    void scale(double sx, double sy) override;

    void drawPath(const CanvasPath& path, const CanvasPaint& paint) override;
    void drawLine(BoardPoint from, BoardPoint to, const CanvasPaint& paint) override;
    void drawCircle(BoardPoint center, double radius, const CanvasPaint& paint) override;
    void drawRect(const CanvasRect& rect, const CanvasPaint& paint) override;
    void drawOval(const CanvasRect& rect, const CanvasPaint& paint) override;

    std::optional<CanvasRect> visibleArea() const override;

    CanvasTextLayout layoutText(const std::string& text, const CanvasTextStyle& style) override;
    void drawText(const CanvasTextLayout& layout, BoardPoint topLeft) override;

  private:
    struct Scale {
        double x = 1.0;
        double y = 1.0;
    };

    // Whether shapes painted with `paint` can be kept under the current scale; if not, the
    // recording is no longer complete.
    bool keeps(const CanvasPaint& paint);

    int width_;
    int height_;
    Scale scale_;
    std::vector<Scale> saved_;
    DeviceShapeBuilder shapes_;
    DeviceDrawList recording_;
    bool complete_ = true;
};

}  // namespace corvane
