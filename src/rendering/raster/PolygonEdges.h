#pragma once

#include <cstddef>
#include <vector>

#include "rendering/canvas/CanvasPath.h"

namespace corvane {

// Straight edges of one or more closed polygons in device pixels, all filled together with the
// non-zero winding rule: a shape made of several overlapping polygons of the same orientation
// (a stroke made of pieces, a self-crossing ribbon) covers each pixel once.
class PolygonEdges {
  public:
    struct Edge {
        double x0, y0, x1, y1;
    };

    void clear();
    // Closes the polygon of `count` points back to its first point.
    void addPolygon(const CanvasPath::Point* points, std::size_t count);
    void addPolygon(const std::vector<CanvasPath::Point>& points) {
        addPolygon(points.data(), points.size());
    }
    void addEdge(double x0, double y0, double x1, double y1);
    // Appends `count` edges of finite coordinates, all within `left`..`right` and `top`..`bottom`
    // (edges copied from another polygon, for a fill that needs only some of them).
    void appendEdges(const Edge* edges, std::size_t count, double left, double top, double right,
                     double bottom);
    // The polygon for a fill that shows only rows `top`..`bottom` (a band of a banded paint sees
    // a small part of a long ribbon): points that lie, with both their neighbours, more than a
    // pixel above or below those rows are left out. The edges that reach the rows stay the same
    // and come in the same order, so the pixels there are the same.
    void addPolygonForRows(const std::vector<CanvasPath::Point>& points, double top, double bottom);

    bool empty() const { return edges_.empty(); }
    const std::vector<Edge>& edges() const { return edges_; }
    double top() const { return top_; }
    double bottom() const { return bottom_; }
    double left() const { return left_; }
    double right() const { return right_; }
    // False once an edge with a coordinate that is not a finite number was added: such a shape
    // is not drawn.
    bool finite() const { return finite_; }

  private:
    std::vector<Edge> edges_;
    double top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
    bool finite_ = true;
};

}  // namespace corvane
