#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

namespace corvane {

class CoverageRecord;

// The device pixels that kept coverage covers, gathered from records and given back as
// rectangles in the form a region gives them: in bands of rows from the top, the rectangles of a
// band sharing their rows, left to right, none overlapping. Where only kept items went, those
// pixels are all a repaint must paint: everywhere else the items gave coverage 0, which leaves a
// pixel as it was. An eraser's stroke is a few pixels wide; the cells it marks are tens.
// Limit: one bit per pixel of the bounds given to `start`; the memory is kept between uses.
class BoardSurfaceFootprint {
  public:
    // Starts over, for pixels within `bounds`.
    void start(const QRect& bounds);
    // Adds every pixel `record` holds coverage for, within the bounds.
    void add(const CoverageRecord& record);
    // The pixels added since `start`, as rectangles; with `strip` rows above 1, rounded out to
    // strips of that many rows from the top of the bounds, each holding every column that any
    // of its rows holds: a thin line's pixels in a few rectangles, not one or more a row.
    std::vector<QRect> rects(int strip = 1) const;

  private:
    QRect bounds_;
    int words_ = 0;  // per row of the bounds
    std::vector<std::uint64_t> bits_;
};

}  // namespace corvane
