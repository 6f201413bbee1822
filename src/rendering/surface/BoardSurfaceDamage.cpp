#include "rendering/surface/BoardSurfaceDamage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rendering/surface/BoardSurfaceCellArea.h"

namespace corvane {

namespace {

// The part of `area` on the surface, rounded out to whole pixels; empty when it misses it. The
// cut comes first, so that areas far beyond any screen never reach integer rectangles.
QRect onSurface(const QRectF& area, const QRect& surface) {
    if (!(area.width() > 0.0) || !(area.height() > 0.0)) {
        return {};
    }
    const QRectF cut = area.intersected(QRectF(surface));
    if (!(cut.width() > 0.0) || !(cut.height() > 0.0)) {
        return {};  // also where a coordinate is not a number
    }
    return cut.toAlignedRect().intersected(surface);
}

// `region` (on the surface, so never left of or above its corner) rounded out to the cells of a
// grid of cells of `cell` pixels laid from the surface's corner, cut to the region's bounding
// rectangle.
// 1. Mark every cell a rectangle of the region overlaps.
// 2. Join the marked cells of each row of cells where they meet.
// 3. A row whose runs line up with those of the row above lengthens its rectangles instead.
QRegion roundedOutToCells(const QRegion& region, QSize cell) {
    const QRect bounds = region.boundingRect();
    const int firstColumn = bounds.left() / cell.width();
    const int firstRow = bounds.top() / cell.height();
    const int columns = bounds.right() / cell.width() - firstColumn + 1;
    const int rows = bounds.bottom() / cell.height() - firstRow + 1;
    std::vector<std::uint8_t> marked(static_cast<std::size_t>(columns) *
                                     static_cast<std::size_t>(rows));
    for (const QRect& rect : region) {
        const int left = rect.left() / cell.width() - firstColumn;
        const int right = rect.right() / cell.width() - firstColumn;
        for (int row = rect.top() / cell.height() - firstRow;
             row <= rect.bottom() / cell.height() - firstRow; ++row) {
            const auto line = marked.begin() + static_cast<std::ptrdiff_t>(row) * columns;
            std::fill(line + left, line + right + 1, std::uint8_t{1});
        }
    }

    std::vector<QRect> rects;
    std::size_t above = 0;  // the first rectangle of the row above
    for (int row = 0; row < rows; ++row) {
        const std::size_t first = rects.size();
        const std::uint8_t* line = marked.data() + static_cast<std::ptrdiff_t>(row) * columns;
        BoardSurfaceCellArea::forEachRun(line, columns, [&](int start, int end) {
            rects.push_back(QRect((firstColumn + start) * cell.width(),
                                  (firstRow + row) * cell.height(), (end - start) * cell.width(),
                                  cell.height())
                                .intersected(bounds));
        });
        const bool linesUp = first > above && rects.size() - first == first - above &&
                             std::equal(rects.begin() + static_cast<std::ptrdiff_t>(above),
                                        rects.begin() + static_cast<std::ptrdiff_t>(first),
                                        rects.begin() + static_cast<std::ptrdiff_t>(first),
                                        [](const QRect& a, const QRect& b) {
                                            return a.left() == b.left() && a.right() == b.right();
                                        });
        if (linesUp) {
            const int bottom = rects.back().bottom();
            rects.resize(first);
            for (std::size_t i = above; i < first; ++i) {
                rects[i].setBottom(bottom);
            }
        } else {
            above = first;
        }
    }
    QRegion result;
    result.setRects(rects.data(), static_cast<int>(rects.size()));
    return result;
}

}  // namespace

void BoardSurfaceDamage::add(const QRectF& area) {
    const QRect rect = onSurface(area, surface_);
    if (rect.isEmpty()) {
        return;
    }
    region_ += rect;
    if (region_.rectCount() > kMaxPendingRects) {
        region_ = merged(region_);
    }
}

void BoardSurfaceDamage::add(const QRegion& region) {
    region_ += region.intersected(surface_);
    if (region_.rectCount() > kMaxPendingRects) {
        region_ = merged(region_);
    }
}

QRegion BoardSurfaceDamage::region() const {
    return merged(region_);
}

bool BoardSurfaceDamage::coversEverything() const {
    const QRegion damage = region();
    return !surface_.isEmpty() && damage.rectCount() == 1 && damage.boundingRect() == surface_;
}

bool BoardSurfaceDamage::intersects(const QRectF& area) const {
    const QRect rect = onSurface(area, surface_);
    return !rect.isEmpty() && region().intersects(rect);
}

QRegion BoardSurfaceDamage::merged(const QRegion& region) {
    if (region.rectCount() <= kMaxRects) {
        return region;
    }
    // First rows of cells with every column as it is: a thin line's rectangles, one or a few
    // to a pixel row, join into one per row of cells, no wider than the line spreads there.
    QRegion rows = roundedOutToCells(region, QSize(1, kFirstMergeCell));
    if (rows.rectCount() <= kMaxRects) {
        return rows;
    }
    // Rows of cells make most of the rectangles, one per run: cells grow taller first, then
    // wider, so that thin lines across the surface keep narrow runs.
    const QRect bounds = region.boundingRect();
    QSize cell(kFirstMergeCell, kFirstMergeCell);
    while (cell.width() < bounds.width() || cell.height() < bounds.height()) {
        QRegion cells = roundedOutToCells(region, cell);
        if (cells.rectCount() <= kMaxRects) {
            return cells;
        }
        if (cell.height() <= cell.width() && cell.height() < bounds.height()) {
            cell.setHeight(cell.height() * 2);
        } else {
            cell.setWidth(cell.width() * 2);
        }
    }
    return QRegion(bounds);
}

}  // namespace corvane
