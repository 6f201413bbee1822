#pragma once

#include <cstdint>
#include <vector>

#include <QRect>
#include <QRectF>
#include <QSize>

#include "board/BoardItem.h"
#include "rendering/BoardRenderFrame.h"
#include "rendering/surface/BoardSurfaceBounds.h"

namespace corvane {

// Where the cached layer must be painted anew, kept as a grid of square cells over the surface
// (logical pixels) rather than a few rectangles: the strokes an eraser takes away are long and
// thin, and the union of their bounding boxes holds hundreds of strokes that never come near
// them. A stroke marks the cells of its runs of samples, every other item those of its area; a
// marked cell is repainted whole. Limit: cells are `kCellSize` wide, so an area is never finer.
class BoardSurfaceCellArea {
  public:
    static constexpr int kCellSize = 16;

    explicit BoardSurfaceCellArea(QSize surface);

    // Marks every cell `area` overlaps (cut to the surface).
    void add(const QRectF& area);
    // Marks the cells of what `item` paints with `style`.
    void addItem(const BoardItem& item, const BoardPaintStyle& style,
                 const BoardSurfaceBounds::TextMeasure& measure);

    bool isEmpty() const { return marked_ == 0; }
    bool coversEverything() const;
    // Whether `area` overlaps a marked cell.
    bool touches(const QRectF& area) const;
    // Whether what `item` paints with `style`, grown by `grow`, overlaps a marked cell.
    bool touchesItem(const BoardItem& item, const BoardPaintStyle& style,
                     const BoardSurfaceBounds::TextMeasure& measure, double grow) const;
    // The marked cells cut to the surface, as rectangles sorted by rows then columns: the
    // marked cells of a row of cells joined where they meet.
    std::vector<QRect> rects() const;

    // Calls `visit(first, end)` for every run of marked (non-zero) cells in `row`, a line of
    // `count` cells, left to right.
    template <typename Visit>
    static void forEachRun(const std::uint8_t* row, int count, Visit&& visit) {
        for (int column = 0; column < count;) {
            if (row[column] == 0) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < count && row[column] != 0) {
                ++column;
            }
            visit(first, column);
        }
    }

  private:
    // The cells [first, last] (inclusive) that `area` overlaps; false when it misses the grid.
    bool cellsOf(const QRectF& area, QRect& cells) const;

    QRect surface_;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::uint8_t> cells_;
    int marked_ = 0;
};

}  // namespace corvane
