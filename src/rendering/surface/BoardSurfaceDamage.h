#pragma once

#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>

namespace corvane {

// The part of a board surface that must be repainted, gathered from areas in logical pixels:
// each is cut to the surface and rounded out to whole pixels. Many scattered areas merge into
// their bounding rectangle, which costs a few more pixels but keeps repaints cheap to clip.
class BoardSurfaceDamage {
  public:
    static constexpr int kMaxRects = 32;

    explicit BoardSurfaceDamage(QSize surface) : surface_(QPoint(0, 0), surface) {}

    void add(const QRectF& area);
    void add(const QRegion& region);
    void addEverything();

    bool isEmpty() const { return region_.isEmpty(); }
    bool coversEverything() const;
    bool intersects(const QRectF& area) const;
    const QRegion& region() const { return region_; }
    // The share of the surface's area the damage covers, 0..1.
    double coveredShare() const;

  private:
    void mergeIfScattered();

    QRect surface_;
    QRegion region_;
};

}  // namespace corvane
