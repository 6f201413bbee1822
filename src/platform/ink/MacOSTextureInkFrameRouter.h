#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ink/InkEngine.h"
#include "ink/PressurePenSettings.h"
#include "ink/TextureTileFrameCache.h"
#include "ink/TextureTileFrameEngine.h"
#include "platform/OverlayCompositorCommandBridge.h"
#include "rendering/BoardRenderCommand.h"

namespace corvane {

// What routing a frame (or one stroke) gave: the compositor commands in stroke order, or a
// refusal with its code and message and no commands at all.
struct MacOSTextureInkRoutingResult {
    bool ok = true;
    OverlayCompositorCommandList commands;
    std::optional<std::string> reasonCode;
    std::optional<std::string> message;

    static MacOSTextureInkRoutingResult refused(std::string reasonCode, std::string message) {
        return {false, {}, std::move(reasonCode), std::move(message)};
    }
};

// Turns the render commands of one board frame into the commands of the host's native ink
// layer: geometry brushes (solid, calligraphy) become processed stroke frames, texture brushes
// (pencil, ink brush, dry brush) become ink tile frames. Anything the host cannot paint refuses
// the whole frame, and the application paints it itself. Stateless; UI thread.
//
// Routing a frame, step by step:
// 1. Number the strokes: the k-th draw-stroke command gets frameSequence x 1000 + k (k from 1),
//    also when it yields no command; a number past the 64-bit range refuses the frame.
// 2. Pass over begin, clear and commit; refuse any other kind with "unsupported_command".
// 3. Route each stroke: the acceptance test, then by brush form through the ink engine or the
//    tile engine and the matching bridge; the first refused stroke refuses the frame.
// 4. With a cache, a textured stroke that would paint the same pixels as before reuses its kept
//    tiles under the new number; a routed frame then drops the strokes no longer on the board.
class MacOSTextureInkFrameRouter {
  public:
    // A grain that changed with the submission would crawl while the presenter draws, and would
    // make every committed stroke's tiles stale. Seed 0 is the reference grain, the same
    // the in-app painter draws, so native and in-app ink look alike.
    static constexpr std::int64_t kGrainSeed = 0;
    static constexpr std::int64_t kTileSize = 256;
    static constexpr std::int64_t kStrokesPerFrame = 1000;

    // Errors of `pipeline` pass through; errors of the tile path become
    // "texture_tile_generation_failed". `textureRoutingEnabled` is false when the host's layer
    // cannot take premultiplied per-pixel alpha. `frameCache` keeps the frames of strokes that
    // did not change between submissions; it may be null (every stroke is made afresh).
    static MacOSTextureInkRoutingResult route(const BoardRenderCommandList& commands,
                                              const InkEngine& pipeline, std::int64_t frameSequence,
                                              const TextureTileFrameEngine& tileEngine,
                                              bool textureRoutingEnabled,
                                              TextureTileFrameCache* frameCache = nullptr);

    // Whether every command could be painted natively at all (tile routing not considered).
    static bool canNativePaintFrame(const BoardRenderCommandList& commands);

    // The acceptance test: finite samples, a non-negative colour and a finite, sensible style.
    static bool canProcessStroke(const DrawStrokeCommand& stroke);
    // The brush parameters the engines get for a stroke style.
    static PressurePenSettings settingsFor(const RenderStrokeStyle& style);
};

}  // namespace corvane
