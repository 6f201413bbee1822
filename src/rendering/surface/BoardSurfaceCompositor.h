#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QSize>

#include "board/BoardItem.h"
#include "rendering/BoardRenderFrame.h"
#include "rendering/surface/BoardSurfaceBounds.h"
#include "rendering/surface/BoardSurfaceLayer.h"
#include "rendering/surface/BoardSurfacePainter.h"

class QPainter;

namespace corvane {

// Paints the board surface frame after frame while doing as little as each change needs. It keeps
// the stored items that never change with time in a cached layer and paints over it, live, the
// fading ink, the item being drawn and the laser trail. For every new set of inputs it tells which
// area can show different pixels (the new segment of a stroke being drawn, the moving laser, the
// fading strokes, the items that came or went), and painting that area gives exactly the pixels a
// full repaint of the board from its items would give there.
//
// Without the cache it paints the whole board from its items for every change, as the renderer
// alone does. Either way the board is painted into images of the surface's size, never straight
// onto a window, so that it looks the same as in a PNG export of the same size.
class BoardSurfaceCompositor {
  public:
    explicit BoardSurfaceCompositor(bool layerCacheEnabled = true);

    BoardSurfaceCompositor(const BoardSurfaceCompositor&) = delete;
    BoardSurfaceCompositor& operator=(const BoardSurfaceCompositor&) = delete;

    bool layerCacheEnabled() const { return cacheEnabled_; }

    // Takes the inputs of the next frame of a surface of `size` logical pixels at
    // `devicePixelRatio`, and returns the area in logical pixels whose pixels may change. Inputs
    // that `shouldRepaint` calls equal need no repaint; the first inputs, a new size or pixel
    // ratio, and changes of what is shown at all (visibility, suppression, background,
    // lifetimes) need a full one.
    QRegion advance(BoardSurfacePainter painter, QSize size, double devicePixelRatio);

    // The current inputs; none before the first `advance`.
    const std::optional<BoardSurfacePainter>& painter() const { return painter_; }
    QSize size() const { return size_; }
    double devicePixelRatio() const { return devicePixelRatio_; }

    // Paints the current frame with a painter whose device has the surface's size and pixel
    // ratio and whose pixels are cleared or hold what lies beneath the board, at least within
    // the areas `advance` named since the last paint. The caller clips the painter to what it
    // wants repainted (a widget's paint event does).
    void paint(QPainter& painter);

    const BoardSurfaceLayer& layer() const { return layer_; }
    // Whether an image of the frame apart from the layer's is held: only from the first live
    // item on.
    bool holdsFrameImage() const { return !frame_.isNull(); }

  private:
    // What a stroke painter reads of one sample, bit for bit.
    struct SampleKey {
        std::uint64_t x;
        std::uint64_t y;
        std::uint64_t pressure;
        std::int64_t timestamp;
        bool pressureAvailable;
        friend bool operator==(const SampleKey&, const SampleKey&) = default;
    };

    // What was painted for the item being drawn, to tell what a grown stroke changes. The
    // samples are copied: a draft may share its list with the drawing in progress.
    struct DraftRecord {
        BoardItemPtr item;
        BoardPaintStyle style;
        std::vector<SampleKey> samples;
        QRectF area;
    };

    static SampleKey keyOf(const InkInputSample& sample);

    QRegion restart(QSize size, double devicePixelRatio);
    // True when the painted session has no item and a clear background: all the layer's pixels
    // are clear.
    bool layerIsClear() const;
    // Allocates the frame for the surface's size and pixel ratio; false when out of memory.
    bool ensureFrameImage();
    // Without the cache: paints the whole board anew into the frame.
    void repaintWholeFrame();
    // Brings the frame up to date: the layer's pixels where they changed or live items were or
    // will be, then the live items over them.
    void refreshFrame();
    QRectF advanceDraft(const BoardSurfacePainter& painter);
    // True when the stroke's samples begin with those painted last.
    bool extendsPaintedSamples(const StrokeItem& stroke) const;
    QRectF liveTimedArea() const;
    QRectF laserArea(const BoardSurfacePainter& painter) const;
    QRect surfaceRect() const { return QRect(QPoint(0, 0), size_); }

    bool cacheEnabled_;
    std::optional<BoardSurfacePainter> painter_;
    QSize size_;
    double devicePixelRatio_ = 1.0;
    BoardSurfaceLayer layer_;
    // The surface as last painted, at device resolution, and where live items were painted on it
    // over the layer. Live items are painted whole into it and windows copy from it, so that no
    // item is ever painted under the clip of a partial repaint.
    QImage frame_;
    // The frame is the layer's image as it stands: no live item has been painted yet.
    bool frameIsLayer_ = false;
    QRegion liveArea_;
    bool frameCurrent_ = false;
    BoardSurfaceBounds::TextMeasure measure_;
    DraftRecord draft_;
    QRectF laserArea_;
};

}  // namespace corvane
