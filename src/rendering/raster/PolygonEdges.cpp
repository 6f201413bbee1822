/*
 * Gathers polygon edges into one list and keeps their bounding box up to date. Horizontal edges
 * are not stored, because crossing a row of pixels never changes its winding through them. The
 * bounds mean something only while the list is not empty, and the non-finite mark lasts until
 * clear().
 */
#include "rendering/raster/PolygonEdges.h"

#include <algorithm>
#include <cmath>

namespace corvane {

void PolygonEdges::clear() {
    edges_.clear();
    finite_ = true;
}

void PolygonEdges::addEdge(double x0, double y0, double x1, double y1) {
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) {
        // The edge is dropped but the mark stays, since the outline now has a gap and its winding
        // can no longer be relied on.
        finite_ = false;
        return;
    }
    // clear() leaves the old bounds in place, so with an empty list they are replaced, not
    // widened.
    if (edges_.empty()) {
        left_ = std::min(x0, x1);
        right_ = std::max(x0, x1);
        top_ = std::min(y0, y1);
        bottom_ = std::max(y0, y1);
    } else {
        left_ = std::min({left_, x0, x1});
        right_ = std::max({right_, x0, x1});
        top_ = std::min({top_, y0, y1});
        bottom_ = std::max({bottom_, y0, y1});
    }
    if (y0 != y1) {
        edges_.push_back({x0, y0, x1, y1});
    }
}

// Skips the checks of addEdge(), so the caller must pass finite coordinates. The given bounds may
// be wider than the edges themselves.
void PolygonEdges::appendEdges(const Edge* edges, std::size_t count, double left, double top,
                               double right, double bottom) {
    if (count == 0) {
        return;
    }
    if (edges_.empty()) {
        left_ = left;
        right_ = right;
        top_ = top;
        bottom_ = bottom;
    } else {
        left_ = std::min(left_, left);
        right_ = std::max(right_, right);
        top_ = std::min(top_, top);
        bottom_ = std::max(bottom_, bottom);
    }
    edges_.insert(edges_.end(), edges, edges + count);
}

void PolygonEdges::addPolygon(const CanvasPath::Point* points, std::size_t count) {
    if (count < 3) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const CanvasPath::Point& a = points[i];
        const CanvasPath::Point& b = points[(i + 1) % count];
        addEdge(a.x, a.y, b.x, b.y);
    }
}

void PolygonEdges::addPolygonForRows(const std::vector<CanvasPath::Point>& points, double top,
                                     double bottom) {
    const std::size_t count = points.size();
    if (count < 3) {
        addPolygon(points);
        return;
    }
    // An edge between two points on one side of the rows stays on that side: an edge that
    // reaches the rows has both its ends kept, one after the other.
    const auto sideOf = [top, bottom](const CanvasPath::Point& p) {
        // A y that is NaN fails both comparisons and counts as within the rows, so its point is
        // kept and addEdge() can mark the shape.
        return p.y < top - 1.0 ? -1 : (p.y > bottom + 1.0 ? 1 : 0);
    };
    CanvasPath::Point kept = points[0];
    int before = sideOf(points[0]);
    int here = sideOf(points[1]);
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const int after = sideOf(points[i + 1]);
        // For rows 10..20 and y values 50, 60, 70, 15, the point at 60 is dropped and one edge
        // runs from 50 to 70, still past the rows; 70 stays because the next edge enters them.
        if (here == 0 || before != here || after != here) {
            addEdge(kept.x, kept.y, points[i].x, points[i].y);
            kept = points[i];
        }
        before = here;
        here = after;
    }
    // The first and last points are kept wherever they lie, so the outline stays closed.
    const CanvasPath::Point& last = points[count - 1];
    addEdge(kept.x, kept.y, last.x, last.y);
    addEdge(last.x, last.y, points[0].x, points[0].y);
}

}  // namespace corvane
