/*
 * Checks how maps describing the overlay window and the ink render target are read into state
 * objects, and how those are turned into compositor capabilities and compositor state. The two
 * parts are linked: the ink state holds a window state, whose alpha flags decide the capabilities
 * and so whether ink painting counts as ready. The tests need no host or link, as each passes a
 * literal map through the reading step and then the conversion.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "native/MacOSNativeInkRenderTargetState.h"
#include "native/MacOSNativeWindowState.h"

namespace corvane {
namespace {

using toolkit::Map;
using toolkit::Value;

// Alpha support needs the window to be transparent, non-opaque, clear and layer-backed, but the
// last three follow `transparent` when absent. So {transparent: true} alone is supported, adding
// layerBacked false makes it degraded, and an empty map is degraded since nothing claims
// transparency. The text "TRUE" counts as true here, unlike in the recording readers, which take
// only a boolean.
TEST(MacOSNativeWindowStateTest, AlphaFlagsDefaultToTransparentAndDecideTheCapabilities) {
    struct Row {
        const char* name;
        Map window;
        bool perPixelAlpha;
        CapabilityState state;
    };
    const std::vector<Row> rows = {
        {"transparent alone", Map{{"transparent", true}}, true, CapabilityState::supported},
        {"not layer-backed",
         Map{{"transparent", true},
             {"nonOpaque", true},
             {"clearBackground", true},
             {"layerBacked", false}},
         false, CapabilityState::degraded},
        {"opaque",
         Map{{"transparent", false},
             {"nonOpaque", true},
             {"clearBackground", true},
             {"layerBacked", true}},
         false, CapabilityState::degraded},
        {"empty", Map{}, false, CapabilityState::degraded},
        {"flags as words", Map{{"transparent", "TRUE"}, {"nonOpaque", 1}}, true,
         CapabilityState::supported},
    };
    for (const Row& row : rows) {
        const OverlayCompositorCapabilities capabilities =
            MacOSNativeWindowState::fromObject(Value(row.window)).toOverlayCompositorCapabilities();
        // Both alpha flags move together, and the highlighter is degraded exactly when they are
        // off.
        EXPECT_EQ(capabilities.supportsPerPixelAlpha, row.perPixelAlpha) << row.name;
        EXPECT_EQ(capabilities.supportsPremultipliedAlpha, row.perPixelAlpha) << row.name;
        EXPECT_EQ(capabilities.highlighterDegraded(), !row.perPixelAlpha) << row.name;
        EXPECT_EQ(capabilities.capabilityState(), row.state) << row.name;
        // The fallback kind, direct composition and click-through are the same for every row; the
        // alpha flags have no say in them.
        EXPECT_EQ(capabilities.fallbackKind,
                  OverlayCompositorFallbackKind::vellumTransparentWindow);
        EXPECT_FALSE(capabilities.supportsDirectComposition);
        EXPECT_TRUE(capabilities.supportsClickThroughRegions);
        // A reason is present only when alpha is missing, so callers can tell the two cases apart
        // by the optional alone.
        if (row.perPixelAlpha) {
            EXPECT_EQ(capabilities.fallbackReason, std::nullopt) << row.name;
        } else {
            EXPECT_EQ(capabilities.fallbackReason,
                      (OverlayCompositorFallbackReason{
                          "macos_alpha_window_incomplete",
                          "macOS overlay window is not non-opaque, clear, and layer-backed."}))
                << row.name;
        }
    }
}

// An absent `visible` means visible, whereas an absent `clickThrough` means off. Mouse
// pass-through follows `clickThrough` until its own key is given, and then that key wins, even
// when it is false.
TEST(MacOSNativeWindowStateTest, VisibilityAndPassThroughFallbacks) {
    const auto empty = MacOSNativeWindowState::fromObject(Value(Map{}));
    EXPECT_TRUE(empty.visible);
    EXPECT_FALSE(empty.clickThrough);
    EXPECT_FALSE(empty.mousePassthroughActive);
    EXPECT_TRUE(MacOSNativeWindowState::fromObject(Value(Map{{"clickThrough", true}}))
                    .mousePassthroughActive);
    EXPECT_FALSE(MacOSNativeWindowState::fromObject(
                     Value(Map{{"clickThrough", true}, {"mousePassthroughActive", false}}))
                     .mousePassthroughActive);
    // A value that is not a map falls back as an empty map does, so the window still counts as
    // visible.
    EXPECT_TRUE(MacOSNativeWindowState::fromObject(Value("not a map")).visible);
}

// Only the kind changes between the two checks, so the kind alone takes the state from degraded to
// unsupported while the alpha flags stay as they were.
TEST(OverlayCompositorCapabilitiesTest, StateFollowsKindAndBothAlphaFlags) {
    OverlayCompositorCapabilities capabilities{
        OverlayCompositorFallbackKind::colorKeyLegacy, true, false, true, true, std::nullopt};
    EXPECT_EQ(capabilities.capabilityState(), CapabilityState::degraded);
    capabilities.fallbackKind = OverlayCompositorFallbackKind::unsupported;
    EXPECT_EQ(capabilities.capabilityState(), CapabilityState::unsupported);
}

// Every flag that painting needs, with the window state nested.
Map readyInkState() {
    return Map{{"initialized", true},
               {"visible", true},
               {"surfaceInitialized", true},
               {"transparentClearSucceeded", true},
               {"commandDrawingSucceeded", true},
               {"presentCommitSucceeded", true},
               {"windowState", Map{{"visible", true}, {"transparent", true}}}};
}

// Each row changes one key of a state that is otherwise ready, so a false result can be put down
// to that key. Plain readiness ignores visibility: a hidden layer or window can still be painted,
// and only the visible variant turns false.
TEST(MacOSNativeInkRenderTargetStateTest, PaintingReadinessNeedsEveryFlag) {
    struct Row {
        const char* name;
        std::string key;
        Value value;
        bool ready;
        bool visibleReady;
    };
    // The "all set" row writes a value that is already there, which sends the unchanged state down
    // the same path. The window rows replace the whole nested map, so they repeat the keys they
    // want to keep. In the last one, layerBacked false removes alpha support, and that blocks even
    // plain readiness.
    const std::vector<Row> rows = {
        {"all set", "initialized", Value(true), true, true},
        {"not presented", "presentCommitSucceeded", Value(false), false, false},
        {"not drawn", "commandDrawingSucceeded", Value(false), false, false},
        {"not cleared", "transparentClearSucceeded", Value(false), false, false},
        {"no surface", "surfaceInitialized", Value(false), false, false},
        {"layer hidden", "visible", Value(false), true, false},
        {"window hidden", "windowState", Value(Map{{"visible", false}, {"transparent", true}}),
         true, false},
        {"window without alpha", "windowState",
         Value(Map{{"visible", true}, {"transparent", true}, {"layerBacked", false}}), false,
         false},
    };
    for (const Row& row : rows) {
        // Built anew for each row, so that one row's change can't leak into the next.
        Map state = readyInkState();
        state.set(row.key, row.value);
        const OverlayCompositorState read =
            MacOSNativeInkRenderTargetState::fromObject(Value(state)).toOverlayCompositorState();
        EXPECT_EQ(read.nativeInkPaintingReady(), row.ready) << row.name;
        EXPECT_EQ(read.nativeInkVisiblePaintingReady(), row.visibleReady) << row.name;
    }
}

TEST(MacOSNativeInkRenderTargetStateTest, ReadsEveryKeyLeniently) {
    // This reader accepts numbers written as text: "20" becomes the y of 20 and "2" the scale of
    // 2.0. The boolean height is not a number and gives 0, without spoiling the other three
    // bounds.
    const Map map{{"initialized", true},
                  {"visible", false},
                  {"displayId", "screen-2"},
                  {"bounds", Map{{"x", 10}, {"y", "20"}, {"width", 300.5}, {"height", true}}},
                  {"dpiScale", "2"},
                  {"lastRendererReasonCode", ""},
                  {"lastRendererReasonMessage", 7},
                  {"interactiveRegionCount", 2.9},
                  {"lastDrawnCommandCount", "3"},
                  {"lastCommandCount", std::numeric_limits<double>::quiet_NaN()},
                  {"lastParsedCommandCount", 1e300},
                  {"lastUnsupportedCommandCount", -1.5},
                  {"lastParserReasonCode", Value()},
                  {"windowState", Map{{"visible", false}}}};
    const auto read = MacOSNativeInkRenderTargetState::fromObject(Value(map));
    EXPECT_TRUE(read.initialized);
    EXPECT_EQ(read.displayId, "screen-2");
    EXPECT_EQ(read.bounds, (DisplayBounds{10, 20, 300.5, 0}));
    EXPECT_EQ(read.dpiScale, 2.0);
    // An empty text stays an empty text and the number 7 becomes "7"; only the null further down
    // reads as absent.
    EXPECT_EQ(read.lastRendererReasonCode, "");
    EXPECT_EQ(read.lastRendererReasonMessage, "7");
    // Counts are cut toward zero, not rounded: 2.9 gives 2 and -1.5 gives -1. NaN and 1e300 have
    // no whole number that fits, so both give 0.
    EXPECT_EQ(read.interactiveRegionCount, 2);
    EXPECT_EQ(read.lastDrawnCommandCount, 3);
    EXPECT_EQ(read.lastCommandCount, 0);
    EXPECT_EQ(read.lastParsedCommandCount, 0);
    EXPECT_EQ(read.lastUnsupportedCommandCount, -1);
    EXPECT_EQ(read.lastParserReasonCode, std::nullopt);
    EXPECT_FALSE(read.windowState.visible);

    const OverlayCompositorState state = read.toOverlayCompositorState();
    EXPECT_FALSE(state.hostWindowVisible);
    // No key of the map supplies a window-wide alpha; the compositor state reports the full 255
    // and marks it as not in use.
    EXPECT_EQ(state.hostWindowGlobalAlpha, 255);
    EXPECT_FALSE(state.hostWindowUsesGlobalAlpha);
    EXPECT_EQ(state.lastRendererReasonMessage, "7");
}

TEST(MacOSNativeInkRenderTargetStateTest, BoundsAndWindowStateFallbacks) {
    // Bounds that are present but unreadable give an empty rectangle, while absent bounds, checked
    // next, give no value at all.
    EXPECT_EQ(MacOSNativeInkRenderTargetState::fromObject(Value(Map{{"bounds", "x"}})).bounds,
              (DisplayBounds{0, 0, 0, 0}));
    const auto bare = MacOSNativeInkRenderTargetState::fromObject(Value(Map{}));
    EXPECT_EQ(bare.bounds, std::nullopt);
    // The scale falls back to 1.0 rather than to zero, so sizes stay unchanged when multiplied by
    // it.
    EXPECT_EQ(bare.dpiScale, 1.0);
    // Without "windowState" the window keys come from the ink map itself.
    const auto flat = MacOSNativeInkRenderTargetState::fromObject(
        Value(Map{{"visible", false}, {"transparent", true}}));
    // An absent window visibility would read as true, so false here shows that the ink map's own
    // key was used.
    EXPECT_FALSE(flat.toOverlayCompositorState().hostWindowVisible);
    EXPECT_TRUE(flat.toOverlayCompositorState().capabilities.supportsPerPixelAlpha);
}

}  // namespace
}  // namespace corvane
