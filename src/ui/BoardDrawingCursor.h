#pragma once

#include <optional>

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include "rendering/canvas/ArgbColor.h"
#include "tools/ToolKind.h"

class QPainter;

namespace corvane {

// What the drawn cursor shows: where it is, the tool and the tool style's colour and thickness.
struct BoardDrawingCursorLook {
    QPointF position;
    bool pressed = false;
    ToolKind tool = ToolKind::pen;
    ArgbColor color;
    double thickness = 1.0;

    friend bool operator==(const BoardDrawingCursorLook&, const BoardDrawingCursorLook&) = default;
};

// The cursor the board draws in place of the system pointer while it takes drawing input: a ring
// and a glyph of the current tool in its colour. A layer over the whole page that takes no input;
// it shows nothing while it has no look.
class BoardDrawingCursor final : public QWidget {
  public:
    static constexpr const char* kObjectName = "board-drawing-cursor";
    static constexpr ArgbColor kLaserColor{0xFFFF2D2Du};

    explicit BoardDrawingCursor(QWidget* parent = nullptr);

    const std::optional<BoardDrawingCursorLook>& look() const { return look_; }
    // Repaints only when the look changed, and then only where the old and new cursor lie.
    void setLook(std::optional<BoardDrawingCursorLook> look);

    // Paints the cursor around the look's position (scale 1, anti-aliased, round caps and joins).
    static void paint(QPainter& painter, const BoardDrawingCursorLook& look);
    // The area `paint` may touch, anti-aliasing included.
    static QRectF paintedBounds(const BoardDrawingCursorLook& look);
    // The pen nib's line width for a tool style thickness.
    static double nibWidth(double thickness);
    // `color` with its alpha multiplied by `factor` (held to 0..1, rounded half away from zero).
    static ArgbColor colorAt(ArgbColor color, double factor);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<BoardDrawingCursorLook> look_;
};

}  // namespace corvane
