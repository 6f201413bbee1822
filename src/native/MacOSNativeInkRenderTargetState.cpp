/*
 * Reads the host's report on its ink drawing target and converts it to the overlay state the rest
 * of the program uses. Missing fields take defaults rather than failing, while the display, the
 * bounds and the reason texts stay absent when the host sends null. The window's own state is read
 * by a separate type, which also supplies the capabilities in the conversion.
 */
#include "native/MacOSNativeInkRenderTargetState.h"

#include "native/MacOSNativeContractReaders.h"
#include "platform/ChannelValue.h"

namespace corvane {
namespace {

// Absent for null; any other value reads as a map, so a "bounds" that is not one gives zeros.
std::optional<DisplayBounds> displayBoundsFromObject(const toolkit::Value& value) {
    using macos_contract::readDouble;
    if (value.isNull()) {
        return std::nullopt;
    }
    // Each missing side reads as 0 on its own: a map with only width 800 gives 0, 0, 800, 0.
    const toolkit::Map& map = channel_value::mapOrEmpty(value);
    return DisplayBounds{readDouble(map, "x"), readDouble(map, "y"), readDouble(map, "width"),
                         readDouble(map, "height")};
}

}  // namespace

MacOSNativeInkRenderTargetState MacOSNativeInkRenderTargetState::fromObject(
    const toolkit::Value& object) {
    using namespace macos_contract;
    const toolkit::Map& map = channel_value::mapOrEmpty(object);
    // May be null, in which case the window's fields are read from the outer map instead, so a
    // host can send them nested or side by side with the others. A value that is present but not a
    // map is still handed to the window reader and does not trigger this.
    const toolkit::Value& window = map.get("windowState");
    // A scale that is missing or not a number reads as 1, so it stays neutral when multiplied; the
    // counts read as 0 and the flags as false.
    return MacOSNativeInkRenderTargetState{
        .initialized = readBool(map, "initialized"),
        .visible = readBool(map, "visible"),
        .displayId = readNullableString(map, "displayId"),
        .bounds = displayBoundsFromObject(map.get("bounds")),
        .dpiScale = readDouble(map, "dpiScale", 1.0),
        .surfaceInitialized = readBool(map, "surfaceInitialized"),
        .transparentClearSucceeded = readBool(map, "transparentClearSucceeded"),
        .commandDrawingSucceeded = readBool(map, "commandDrawingSucceeded"),
        .presentCommitSucceeded = readBool(map, "presentCommitSucceeded"),
        .lastRendererReasonCode = readNullableString(map, "lastRendererReasonCode"),
        .lastRendererReasonMessage = readNullableString(map, "lastRendererReasonMessage"),
        .interactiveRegionCount = readInt(map, "interactiveRegionCount"),
        .lastDrawnCommandCount = readInt(map, "lastDrawnCommandCount"),
        .lastFrameAccepted = readBool(map, "lastFrameAccepted"),
        .lastCommandCount = readInt(map, "lastCommandCount"),
        .lastParsedCommandCount = readInt(map, "lastParsedCommandCount"),
        .lastUnsupportedCommandCount = readInt(map, "lastUnsupportedCommandCount"),
        .lastParserReasonCode = readNullableString(map, "lastParserReasonCode"),
        .lastParserReasonMessage = readNullableString(map, "lastParserReasonMessage"),
        .windowState = MacOSNativeWindowState::fromObject(window.isNull() ? object : window),
    };
}

// Two visibilities are kept apart: the target's own becomes visible, the window's becomes
// hostWindowVisible, and they may differ. The initialized flag, display id, bounds, scale and
// interactive region count are not copied into the result.
OverlayCompositorState MacOSNativeInkRenderTargetState::toOverlayCompositorState() const {
    // The two global alpha fields are fixed here and do not come from the host's report, so they
    // say nothing about its actual window. The optional reason texts are copied as they are, which
    // keeps an absent reason distinct from an empty one.
    return OverlayCompositorState{
        .visible = visible,
        .capabilities = windowState.toOverlayCompositorCapabilities(),
        .hostWindowVisible = windowState.visible,
        .hostWindowGlobalAlpha = 255,
        .hostWindowUsesGlobalAlpha = false,
        .surfaceInitialized = surfaceInitialized,
        .transparentClearSucceeded = transparentClearSucceeded,
        .commandDrawingSucceeded = commandDrawingSucceeded,
        .presentCommitSucceeded = presentCommitSucceeded,
        .lastDrawnCommandCount = lastDrawnCommandCount,
        .lastRendererReasonCode = lastRendererReasonCode,
        .lastRendererReasonMessage = lastRendererReasonMessage,
        .lastFrameAccepted = lastFrameAccepted,
        .lastCommandCount = lastCommandCount,
        .lastParsedCommandCount = lastParsedCommandCount,
        .lastUnsupportedCommandCount = lastUnsupportedCommandCount,
        .lastParserReasonCode = lastParserReasonCode,
        .lastParserReasonMessage = lastParserReasonMessage,
    };
}

}  // namespace corvane
