#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "board/LaserTrail.h"
#include "rendering/CustomPainterBoardRenderer.h"
#include "rendering/canvas/BoardCanvas.h"
#include "time/Instant.h"

namespace corvane {

// What the board surface shows for a set of inputs.
enum class BoardSurfaceContent : std::uint8_t {
    nothing,             // not even the background
    withoutStoredItems,  // the background, the item being drawn and the laser trail
    everything,          // the background, the stored items, the item being drawn and the laser
};

// The inputs of one build of the board surface and the rules that decide what they paint and
// whether a new build must repaint. Immutable; the board page makes one on every rebuild.
class BoardSurfacePainter {
  public:
    static constexpr Duration kDefaultLifetime = std::chrono::seconds(3);

    struct Inputs {
        // A null session paints nothing.
        BoardSessionPtr session{};
        // The draft item being drawn; null when there is none.
        BoardItemPtr currentItem{};
        Instant now{};
        // Null is the empty trail.
        std::shared_ptr<const LaserTrail> laserTrail{};
        Duration laserTrailLifetime = kDefaultLifetime;
        Duration fadingInkLifetime = kDefaultLifetime;
        CustomPainterBoardRenderer renderer{};
        // The host's native ink layer paints the stored ink.
        bool nativeInkPaintingSuppressed = false;
    };

    explicit BoardSurfacePainter(Inputs inputs);

    const BoardSessionPtr& session() const { return inputs_.session; }
    const BoardItemPtr& currentItem() const { return inputs_.currentItem; }
    Instant now() const { return inputs_.now; }
    // Never null.
    const std::shared_ptr<const LaserTrail>& laserTrail() const { return inputs_.laserTrail; }
    Duration laserTrailLifetime() const { return inputs_.laserTrailLifetime; }
    Duration fadingInkLifetime() const { return inputs_.fadingInkLifetime; }
    const CustomPainterBoardRenderer& renderer() const { return inputs_.renderer; }
    bool nativeInkPaintingSuppressed() const { return inputs_.nativeInkPaintingSuppressed; }

    // A hidden board shows nothing. While native ink paints the stored items, the surface shows
    // nothing when there is neither a draft item nor a laser point, and otherwise everything but
    // the stored items.
    BoardSurfaceContent content() const;

    // The session the renderer paints: the given one, or for `withoutStoredItems` a copy without
    // items (made once and kept); null for `nothing`.
    const BoardSessionPtr& paintedSession() const;

    // Paints the whole surface of `size` through the renderer, as `content()` says.
    void paint(BoardCanvas& canvas, CanvasSize size) const;

    // True when the session, the draft item or the laser trail is another object, the time or a
    // lifetime differs, the renderer differs (never: renderers are all equal) or the suppression
    // flag differs.
    bool shouldRepaint(const BoardSurfacePainter& old) const;

    // The options the renderer takes for these inputs.
    BoardRenderOptions renderOptions() const;

  private:
    Inputs inputs_;
    BoardSurfaceContent content_;
    BoardSessionPtr paintedSession_;
};

}  // namespace corvane
