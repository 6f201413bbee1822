/*
 * Keeps one byte per cell, row after row, and a running count of the marked ones. Marking and
 * testing both turn a logical area into a range of cells through `cellsOf`, so they agree on which
 * cells an area overlaps. Strokes go through both run by run, other items as one area. `rects`
 * finally turns the marks back into surface rectangles.
 */
#include "rendering/surface/BoardSurfaceCellArea.h"

#include <algorithm>
#include <cmath>

#include "rendering/surface/BoardSurfaceBounds.h"

namespace corvane {

namespace {

// Rounds up so that a partial cell at the edge counts: 100 pixels need (100 + 15) / 16 = 7 cells.
int cellsFor(int pixels) {
    return pixels > 0
               ? (pixels + BoardSurfaceCellArea::kCellSize - 1) / BoardSurfaceCellArea::kCellSize
               : 0;
}

}  // namespace

BoardSurfaceCellArea::BoardSurfaceCellArea(QSize surface)
    : surface_(QPoint(0, 0), surface),
      columns_(cellsFor(surface.width())),
      rows_(cellsFor(surface.height())),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0) {}

// The negated comparisons also turn away a NaN width or height. `cells` is left untouched on
// false.
bool BoardSurfaceCellArea::cellsOf(const QRectF& area, QRect& cells) const {
    // The cut comes first, so that areas far beyond any screen never reach integer cells.
    if (!(area.width() > 0.0) || !(area.height() > 0.0)) {
        return false;
    }
    const QRectF cut = area.intersected(QRectF(surface_));
    if (cut.isEmpty()) {
        return false;
    }
    // The right and bottom edges count as inside: an area from 16 to 32 takes columns 1 and 2,
    // erring towards one cell more. On a surface 32 wide the clamp brings that 2 back to 1. An
    // empty surface has returned by now, so `count - 1` is not negative here.
    const auto cell = [](double at, int count) {
        return std::clamp(static_cast<int>(std::floor(at / kCellSize)), 0, count - 1);
    };
    cells = QRect(QPoint(cell(cut.left(), columns_), cell(cut.top(), rows_)),
                  QPoint(cell(cut.right(), columns_), cell(cut.bottom(), rows_)));
    return true;
}

void BoardSurfaceCellArea::add(const QRectF& area) {
    QRect cells;
    if (!cellsOf(area, cells)) {
        return;
    }
    for (int row = cells.top(); row <= cells.bottom(); ++row) {
        std::uint8_t* line = cells_.data() + static_cast<std::ptrdiff_t>(row) * columns_;
        for (int column = cells.left(); column <= cells.right(); ++column) {
            // Counts a cell just the first time, as overlapping runs mark the same cells again;
            // `coversEverything` compares this count with the grid size.
            marked_ += line[column] == 0 ? 1 : 0;
            line[column] = 1;
        }
    }
}

void BoardSurfaceCellArea::addItem(const BoardItem& item, const BoardPaintStyle& style,
                                   const BoardSurfaceBounds::TextMeasure& measure) {
    const StrokeItem* stroke = item.asStroke();
    if (stroke == nullptr) {
        add(BoardSurfaceBounds::ofItem(item, style, measure));
        return;
    }
    BoardSurfaceBounds::anyStrokeRun(*stroke, style, [this](const QRectF& run) {
        add(run);
        // False keeps `anyStrokeRun` going through the remaining runs.
        return false;
    });
}

// A surface without cells is not covered, although its count and size are both 0.
bool BoardSurfaceCellArea::coversEverything() const {
    return !cells_.empty() && marked_ == static_cast<int>(cells_.size());
}

bool BoardSurfaceCellArea::touches(const QRectF& area) const {
    QRect cells;
    if (marked_ == 0 || !cellsOf(area, cells)) {
        return false;
    }
    for (int row = cells.top(); row <= cells.bottom(); ++row) {
        const std::uint8_t* line = cells_.data() + static_cast<std::ptrdiff_t>(row) * columns_;
        if (std::any_of(line + cells.left(), line + cells.right() + 1,
                        [](std::uint8_t marked) { return marked != 0; })) {
            return true;
        }
    }
    return false;
}

bool BoardSurfaceCellArea::touchesItem(const BoardItem& item, const BoardPaintStyle& style,
                                       const BoardSurfaceBounds::TextMeasure& measure,
                                       double grow) const {
    // An unbounded area meets whatever is marked, so growing and cutting it is skipped.
    const auto grownTouches = [this, grow](const QRectF& area) {
        return BoardSurfaceBounds::isEverywhere(area)
                   ? !isEmpty()
                   : touches(area.adjusted(-grow, -grow, grow, grow));
    };
    const StrokeItem* stroke = item.asStroke();
    if (stroke == nullptr) {
        return grownTouches(BoardSurfaceBounds::ofItem(item, style, measure));
    }
    return BoardSurfaceBounds::anyStrokeRun(*stroke, style, grownTouches);
}

std::vector<QRect> BoardSurfaceCellArea::rects() const {
    std::vector<QRect> rects;
    for (int row = 0; row < rows_; ++row) {
        const std::uint8_t* line = cells_.data() + static_cast<std::ptrdiff_t>(row) * columns_;
        // `end` is exclusive: marked columns 2 to 4 give first 2 and end 5, a rectangle at x 32,
        // 48 wide.
        forEachRun(line, columns_, [&](int first, int end) {
            rects.push_back(
                QRect(first * kCellSize, row * kCellSize, (end - first) * kCellSize, kCellSize)
                    .intersected(surface_));
        });
    }
    return rects;
}

}  // namespace corvane
