#pragma once

namespace corvane {

// A position on the board in logical pixels: origin at the top-left corner of the board view,
// x to the right, y downwards. Like every board value it has no value equality.
class BoardPoint {
  public:
    constexpr BoardPoint(double x, double y) : x_(x), y_(y) {}

    constexpr double x() const { return x_; }
    constexpr double y() const { return y_; }

  private:
    double x_;
    double y_;
};

}  // namespace corvane
