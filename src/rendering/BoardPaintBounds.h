#pragma once

#include <optional>

#include "rendering/BoardRenderFrame.h"
#include "rendering/canvas/CanvasGeometry.h"

namespace corvane {

// A box, in logical pixels, that holds everything a command paints: its geometry grown by its
// stroke, brush textures, arrow heads, text glyphs or glow. Generous rather than tight: it is
// used to leave out commands that cannot reach a part of the canvas. None when it cannot be told
// (coordinates or sizes that are not finite numbers): such a command is always painted.
class BoardPaintBounds {
  public:
    BoardPaintBounds() = delete;

    static std::optional<CanvasRect> of(const BoardItemRenderCommand& command);
    static std::optional<CanvasRect> of(const BoardEffectRenderCommand& command);

    static bool intersects(const CanvasRect& a, const CanvasRect& b) {
        return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
    }
};

}  // namespace corvane
