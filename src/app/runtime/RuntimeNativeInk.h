#pragma once

#include "app/controllers/NativeInkFrame.h"
#include "diagnostics/DiagnosticEvent.h"
#include "ink/InkEngine.h"
#include "ink/TextureTileFrameCache.h"
#include "ink/TextureTileFrameEngine.h"
#include "platform/OverlayCompositorService.h"
#include "platform/OverlayCompositorState.h"
#include "rendering/BoardRenderCommand.h"
#include "toolkit/async/Future.h"

namespace corvane {

// The native ink operations the bootstrap hands to the board page.

// Builds the frame's render commands, routes them and sends them to the host's native ink
// layer. A frame the host cannot take is answered without a host call; a host failure is a
// result, never an error. An error of the ink engine fails the future. With `tileCache`,
// textured strokes that have not changed reuse their tiles.
toolkit::Future<NativeInkSubmitResult> runtimeSubmitMacOSNativeInkFrame(
    OverlayCompositorService& compositor, const NativeInkFrame& frame, const InkEngine& pipeline,
    const TextureTileFrameEngine& tileEngine, bool nativeCompositorInk,
    TextureTileFrameCache* tileCache = nullptr);

// Empties the host's native ink layer; true when the host did.
toolkit::Future<bool> runtimeClearMacOSNativeInkFrame(OverlayCompositorService& compositor);
// Empties the tile frame cache first, so nothing painted before the clear is reused after it.
toolkit::Future<bool> runtimeClearNativeInkFrame(TextureTileFrameCache& cache,
                                                 OverlayCompositorService& compositor);

// False while native compositor ink is off; otherwise whether every command can be routed.
bool runtimeCanNativeInkPaintFrame(const BoardRenderCommandList& commands,
                                   bool nativeCompositorInk);

// The layer's state for the submit event, in a fixed order.
DiagnosticProperties nativeInkStateDiagnostics(const OverlayCompositorState& state);

}  // namespace corvane
