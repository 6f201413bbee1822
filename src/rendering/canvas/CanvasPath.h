#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

// A path of straight and quadratic segments in logical pixels, built by the painters and drawn
// by a `BoardCanvas`. Fills use the non-zero winding rule, so self-crossing ribbons stay solid.
// A value: canvases read it, nobody changes it after it was handed over.
class CanvasPath {
  public:
    enum class Verb : std::uint8_t {
        move,   // one point: starts a sub-path
        line,   // one point: the segment's end
        quad,   // two points: control point, then end
        close,  // no point: back to the sub-path's start
    };

    struct Point {
        double x;
        double y;
        friend bool operator==(const Point&, const Point&) = default;
    };

    void moveTo(double x, double y);
    // A segment from the current point; a path without a current point starts at the origin.
    void lineTo(double x, double y);
    void quadTo(double controlX, double controlY, double x, double y);
    void close();

    void reserve(std::size_t points);

    bool empty() const { return verbs_.empty(); }
    const std::vector<Verb>& verbs() const { return verbs_; }
    // The points of all verbs in order (see `Verb` for how many each takes).
    const std::vector<Point>& points() const { return points_; }

    // Calls `visit(start, segmentCount, allAtStart)` for every sub-path: whether it has segments
    // and whether every one of its points coincides with its start. Stroking such a sub-path
    // must still show its caps.
    template <class Visitor>
    void forEachSubPath(Visitor&& visit) const;

  private:
    void ensureStarted();

    std::vector<Verb> verbs_;
    std::vector<Point> points_;
    bool hasCurrent_ = false;
};

template <class Visitor>
void CanvasPath::forEachSubPath(Visitor&& visit) const {
    std::size_t pointIndex = 0;
    Point start{0.0, 0.0};
    std::size_t segments = 0;
    bool allAtStart = true;
    bool open = false;
    const auto finish = [&] {
        if (open) {
            visit(start, segments, allAtStart);
        }
        open = false;
        segments = 0;
        allAtStart = true;
    };
    for (const Verb verb : verbs_) {
        switch (verb) {
            case Verb::move:
                finish();
                start = points_[pointIndex++];
                open = true;
                break;
            case Verb::line:
                allAtStart = allAtStart && points_[pointIndex] == start;
                ++pointIndex;
                ++segments;
                break;
            case Verb::quad:
                allAtStart =
                    allAtStart && points_[pointIndex] == start && points_[pointIndex + 1] == start;
                pointIndex += 2;
                ++segments;
                break;
            case Verb::close:
                break;
        }
    }
    finish();
}

}  // namespace corvane
