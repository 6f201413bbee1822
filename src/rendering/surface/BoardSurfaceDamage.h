#pragma once

#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>

namespace corvane {

// The part of a board surface that must be repainted, gathered from areas in logical pixels:
// each is cut to the surface and rounded out to whole pixels. Scattered areas are read as at most
// `kMaxRects` rectangles, so that repaints stay cheap to clip: beyond that they are rounded out
// to rows of `kFirstMergeCell` pixels with their columns as they are, and if that is still too
// many, to a grid of cells, from `kFirstMergeCell` pixels square on, twice as tall or as wide
// each time until they fit (the bounding rectangle at worst). Limit: past that many rectangles a
// region repaints up to a cell more around each of its parts; one thin line across a 1080-row
// screen fits in 32-pixel rows, and many scattered far apart end up as their bounding rectangle.
class BoardSurfaceDamage {
  public:
    static constexpr int kMaxRects = 64;
    static constexpr int kFirstMergeCell = 16;
    // Rectangles gathered before they are merged on the way: many small areas added one by one
    // merge once per this many instead of once each.
    static constexpr int kMaxPendingRects = 4 * kMaxRects;

    explicit BoardSurfaceDamage(QSize surface) : surface_(QPoint(0, 0), surface) {}

    void add(const QRectF& area);
    void add(const QRegion& region);

    bool isEmpty() const { return region_.isEmpty(); }
    bool coversEverything() const;
    bool intersects(const QRectF& area) const;
    // The damage as at most `kMaxRects` rectangles.
    QRegion region() const;

  private:
    // The damage merged into at most `kMaxRects` rectangles.
    static QRegion merged(const QRegion& region);

    QRect surface_;
    QRegion region_;
};

}  // namespace corvane
