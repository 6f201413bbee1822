#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/OverlayCompositorCapabilities.h"

namespace corvane {

// The application's view of the host's native ink layer, as the last answer reported it.
struct OverlayCompositorState {
    // The ink layer is shown.
    bool visible = false;
    OverlayCompositorCapabilities capabilities;
    // The host window is on screen.
    bool hostWindowVisible = false;
    std::int64_t hostWindowGlobalAlpha = 255;
    bool hostWindowUsesGlobalAlpha = false;
    bool surfaceInitialized = false;
    bool transparentClearSucceeded = false;
    bool commandDrawingSucceeded = false;
    bool presentCommitSucceeded = false;
    std::int64_t lastDrawnCommandCount = 0;
    std::optional<std::string> lastRendererReasonCode;
    std::optional<std::string> lastRendererReasonMessage;
    bool lastFrameAccepted = false;
    std::int64_t lastCommandCount = 0;
    std::int64_t lastParsedCommandCount = 0;
    std::int64_t lastUnsupportedCommandCount = 0;
    std::optional<std::string> lastParserReasonCode;
    std::optional<std::string> lastParserReasonMessage;

    // The layer can show what it draws: per-pixel alpha, a surface that cleared and drew, and
    // the last drawing presented. Painting is ready only after a submission went through.
    bool nativeInkPaintingReady() const;
    // Ready, and both the layer and its window are on screen.
    bool nativeInkVisiblePaintingReady() const;

    bool operator==(const OverlayCompositorState&) const = default;
};

}  // namespace corvane
