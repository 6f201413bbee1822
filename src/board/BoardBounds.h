#pragma once

namespace corvane {

// An axis-aligned box in board logical pixels. A box made by `fromLTRB` has left <= right and
// top <= bottom unless a coordinate is not a number.
class BoardBounds {
  public:
    constexpr BoardBounds(double left, double top, double right, double bottom)
        : left_(left), top_(top), right_(right), bottom_(bottom) {}

    // The box spanned by two corners given in any order. When either value of a pair is not a
    // number, both results of that pair are not a number.
    static BoardBounds fromLTRB(double x1, double y1, double x2, double y2);

    constexpr double left() const { return left_; }
    constexpr double top() const { return top_; }
    constexpr double right() const { return right_; }
    constexpr double bottom() const { return bottom_; }

    // Each side moved outwards by `delta`; a negative delta shrinks the box.
    constexpr BoardBounds inflate(double delta) const {
        return {left_ - delta, top_ - delta, right_ + delta, bottom_ + delta};
    }

    // Touching edges overlap; a comparison with a value that is not a number never does.
    constexpr bool overlaps(const BoardBounds& other) const {
        return left_ <= other.right_ && right_ >= other.left_ && top_ <= other.bottom_ &&
               bottom_ >= other.top_;
    }

    // Edges included.
    constexpr bool contains(double x, double y) const {
        return x >= left_ && x <= right_ && y >= top_ && y <= bottom_;
    }

  private:
    double left_;
    double top_;
    double right_;
    double bottom_;
};

}  // namespace corvane
