#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "native/MacOSNativeWindowState.h"
#include "platform/DisplayBounds.h"
#include "platform/OverlayCompositorState.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

// The read form of the host's native ink state map.
struct MacOSNativeInkRenderTargetState {
    bool initialized = false;
    bool visible = false;
    std::optional<std::string> displayId;
    std::optional<DisplayBounds> bounds;
    double dpiScale = 1.0;
    bool surfaceInitialized = false;
    bool transparentClearSucceeded = false;
    bool commandDrawingSucceeded = false;
    bool presentCommitSucceeded = false;
    std::optional<std::string> lastRendererReasonCode;
    std::optional<std::string> lastRendererReasonMessage;
    std::int64_t interactiveRegionCount = 0;
    std::int64_t lastDrawnCommandCount = 0;
    bool lastFrameAccepted = false;
    std::int64_t lastCommandCount = 0;
    std::int64_t lastParsedCommandCount = 0;
    std::int64_t lastUnsupportedCommandCount = 0;
    std::optional<std::string> lastParserReasonCode;
    std::optional<std::string> lastParserReasonMessage;
    MacOSNativeWindowState windowState;

    // Lenient; the window state comes from "windowState", or from the map itself when that key
    // is null or missing.
    static MacOSNativeInkRenderTargetState fromObject(const toolkit::Value& object);

    // The application's view: capabilities derived from the window state in the same reply.
    OverlayCompositorState toOverlayCompositorState() const;
};

}  // namespace corvane
