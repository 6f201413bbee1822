#include "rendering/surface/BoardSurfaceDamage.h"

namespace corvane {

namespace {

// The part of `area` on the surface, rounded out to whole pixels; empty when it misses it. The
// cut comes first, so that areas far beyond any screen never reach integer rectangles.
QRect onSurface(const QRectF& area, const QRect& surface) {
    if (!(area.width() > 0.0) || !(area.height() > 0.0)) {
        return {};
    }
    const QRectF cut = area.intersected(QRectF(surface));
    if (cut.isEmpty()) {
        return {};
    }
    return cut.toAlignedRect().intersected(surface);
}

}  // namespace

void BoardSurfaceDamage::add(const QRectF& area) {
    const QRect rect = onSurface(area, surface_);
    if (rect.isEmpty()) {
        return;
    }
    region_ += rect;
    mergeIfScattered();
}

void BoardSurfaceDamage::add(const QRegion& region) {
    region_ += region.intersected(surface_);
    mergeIfScattered();
}

void BoardSurfaceDamage::addEverything() {
    region_ = QRegion(surface_);
}

bool BoardSurfaceDamage::coversEverything() const {
    return !surface_.isEmpty() && region_.rectCount() == 1 && region_.boundingRect() == surface_;
}

bool BoardSurfaceDamage::intersects(const QRectF& area) const {
    const QRect rect = onSurface(area, surface_);
    return !rect.isEmpty() && region_.intersects(rect);
}

double BoardSurfaceDamage::coveredShare() const {
    const double total = static_cast<double>(surface_.width()) * surface_.height();
    if (!(total > 0.0)) {
        return 0.0;
    }
    double covered = 0.0;
    for (const QRect& rect : region_) {
        covered += static_cast<double>(rect.width()) * rect.height();
    }
    return covered / total;
}

void BoardSurfaceDamage::mergeIfScattered() {
    if (region_.rectCount() > kMaxRects) {
        region_ = QRegion(region_.boundingRect());
    }
}

}  // namespace corvane
