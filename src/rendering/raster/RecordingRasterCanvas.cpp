/*
 * Sends each shape through a check of its paint and the current scale, then lets the shape builder
 * write fills and capsules into the recording. The first thing that cannot be kept clears the
 * complete flag, and later shapes are skipped until restart(). The state saved and restored is
 * just the scale, as this canvas has no other transform.
 */
#include "rendering/raster/RecordingRasterCanvas.h"

#include <utility>

namespace corvane {

void RecordingRasterCanvas::restart() {
    scale_ = {};
    saved_.clear();
    recording_ = {};
    complete_ = true;
}

DeviceDrawList RecordingRasterCanvas::takeRecording() {
    // Leaves an empty list behind but does not touch the complete flag or the scale, so complete()
    // can still be asked afterwards.
    return std::exchange(recording_, {});
}

void RecordingRasterCanvas::save() {
    saved_.push_back(scale_);
}

void RecordingRasterCanvas::restore() {
    // A restore without a matching save is ignored and the scale stays as it is.
    if (!saved_.empty()) {
        scale_ = saved_.back();
        saved_.pop_back();
    }
}

void RecordingRasterCanvas::scale(double sx, double sy) {
    scale_ = {scale_.x * sx, scale_.y * sy};
}

bool RecordingRasterCanvas::keeps(const CanvasPaint& paint) {
    if (!complete_) {
        return false;
    }
    // Written as !(x > 0) so that NaN is refused too. The scales must match exactly: scale(2, 3)
    // ends the recording, while scale(2, 3) followed by scale(3, 2) gives 6 and 6 and is kept.
    if (!DeviceShapeBuilder::draws(paint) || !(scale_.x > 0.0) || scale_.y != scale_.x) {
        complete_ = false;
        return false;
    }
    // Set before every shape because save(), restore() and scale() do not tell the builder of
    // their changes.
    shapes_.setTransform({scale_.x, scale_.y, 0.0, 0.0});
    return true;
}

void RecordingRasterCanvas::drawPath(const CanvasPath& path, const CanvasPaint& paint) {
    // Emptiness is tested first, so an empty path with an unsupported paint does not make the
    // recording incomplete.
    if (!path.empty() && keeps(paint)) {
        shapes_.drawPath(path, paint, recording_);
    }
}

void RecordingRasterCanvas::drawLine(BoardPoint from, BoardPoint to, const CanvasPaint& paint) {
    if (paint.style != PaintStyle::stroke) {
        complete_ = false;  // not the rasterizer's: a real canvas decides what it shows
        return;
    }
    if (keeps(paint)) {
        shapes_.drawLine(from, to, paint, recording_);
    }
}

void RecordingRasterCanvas::drawCircle(BoardPoint center, double radius, const CanvasPaint& paint) {
    // A negative or NaN radius is skipped without marking the recording incomplete.
    if (radius >= 0.0 && keeps(paint)) {
        shapes_.drawCircle(center, radius, paint, recording_);
    }
}

void RecordingRasterCanvas::drawRect(const CanvasRect& rect, const CanvasPaint& paint) {
    if (keeps(paint)) {
        shapes_.drawRect(rect, paint, recording_);
    }
}

void RecordingRasterCanvas::drawOval(const CanvasRect& rect, const CanvasPaint& paint) {
    if (keeps(paint)) {
        shapes_.drawOval(rect, paint, recording_);
    }
}

std::optional<CanvasRect> RecordingRasterCanvas::visibleArea() const {
    if (!(scale_.x > 0.0) || !(scale_.y > 0.0)) {
        return std::nullopt;
    }
    // In logical units: 800 device pixels at scale 2 are 400 wide. The full image height counts,
    // even when only a band of rows is recorded.
    return CanvasRect{0.0, 0.0, width_ / scale_.x, height_ / scale_.y};
}

CanvasTextLayout RecordingRasterCanvas::layoutText(const std::string& text,
                                                   const CanvasTextStyle& style) {
    // Asking for a layout is enough to end the recording, even if the text is never drawn.
    complete_ = false;  // text is laid out and drawn by a real canvas
    return CanvasTextLayout(text, style, 0.0, 0.0);
}

void RecordingRasterCanvas::drawText(const CanvasTextLayout& /*layout*/, BoardPoint /*topLeft*/) {
    complete_ = false;
}

}  // namespace corvane
