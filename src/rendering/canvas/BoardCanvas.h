#pragma once

#include <optional>
#include <string>

#include "board/BoardPoint.h"
#include "rendering/canvas/CanvasGeometry.h"
#include "rendering/canvas/CanvasPaint.h"
#include "rendering/canvas/CanvasPath.h"
#include "rendering/canvas/CanvasText.h"

namespace corvane {

// The drawing surface the painters draw on, in logical pixels (origin top-left, y down). It
// promises what the painters rely on beyond a plain rasteriser:
// - stroking a sub-path (or line) whose points all coincide still shows its round or square
//   cap: a dot of the stroke width;
// - fills use the non-zero winding rule;
// - a paint's blur is a normal Gaussian blur whose standard deviation scales with `scale`;
// - text is laid out as `CanvasTextStyle` says and reports its laid-out size.
// Painting through it is deterministic: the same calls give the same pixels.
class BoardCanvas {
  public:
    virtual ~BoardCanvas() = default;

    virtual void save() = 0;
    virtual void restore() = 0;
    // Scales everything drawn afterwards (until the matching `restore`).
    virtual void scale(double sx, double sy) = 0;

    virtual void drawPath(const CanvasPath& path, const CanvasPaint& paint) = 0;
    virtual void drawLine(BoardPoint from, BoardPoint to, const CanvasPaint& paint) = 0;
    virtual void drawCircle(BoardPoint center, double radius, const CanvasPaint& paint) = 0;
    virtual void drawRect(const CanvasRect& rect, const CanvasPaint& paint) = 0;
    // The ellipse inscribed in `rect`.
    virtual void drawOval(const CanvasRect& rect, const CanvasPaint& paint) = 0;

    // The part of the logical plane that can show on this canvas under its current scale, when
    // the canvas knows it: painters may skip work that lies wholly outside. None: everything
    // may show.
    virtual std::optional<CanvasRect> visibleArea() const { return std::nullopt; }

    virtual CanvasTextLayout layoutText(const std::string& text, const CanvasTextStyle& style) = 0;
    // Paints the layout with its top-left corner at `topLeft`, in the layout's colour.
    virtual void drawText(const CanvasTextLayout& layout, BoardPoint topLeft) = 0;

  protected:
    BoardCanvas() = default;
    BoardCanvas(const BoardCanvas&) = default;
    BoardCanvas& operator=(const BoardCanvas&) = default;
};

}  // namespace corvane
