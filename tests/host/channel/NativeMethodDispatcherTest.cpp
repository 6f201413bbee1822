/*
 * Sends channel calls to the host and checks both the reply and what reached the fake window
 * system behind it. The harness offers the raw response, the whole reply map, its value alone, or
 * the window state after a call, and each test takes the one that shows what it needs. Window and
 * ink methods act on the same window, so ink calls can move, show or hide it, and their state
 * carries the window's state along. Bounds arrive with y pointing up and are flipped against the
 * single screen set up here, so the expected frames depend on its height.
 */
#include "host/channel/NativeMethodDispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/support/HostHarness.h"

namespace corvane::host {
namespace {

using testing::HostHarness;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;

class NativeMethodDispatcherTest : public ::testing::Test {
  protected:
    NativeMethodDispatcherTest() {
        // Bounds are flipped against the full height 1080, not the 1040 of the second rectangle.
        // Changing this screen changes the expected frames below.
        host.screens.list = {{60, "screen", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}};
        host.screens.main = 0;
    }

    HostHarness host;
};

// Tries a changed first letter, a trailing space and the empty name among others: nothing is
// trimmed or folded. The raw response is compared, since an unknown name gets no reply map at all.
TEST_F(NativeMethodDispatcherTest, NamesMustMatchExactly) {
    for (const char* method : {"configureoverlay", "ConfigureOverlay", "configureOverlay ", "",
                               "listen", "noSuchMethod"}) {
        EXPECT_EQ(host.respond(host.native, method),
                  toolkit::MethodResponse(toolkit::NotImplemented{}))
            << method;
    }
}

TEST_F(NativeMethodDispatcherTest, ConfigureOverlayDefaultsToAShownOverlayAboveEverything) {
    // Starts from an opaque window at the normal level, so the transparent state and level 1000
    // checked below must come from the call and not from the starting state.
    host.window->setTransparent(false);
    host.window->setLevel(MainVellumWindow::kNormalLevel);
    const Map reply = host.call("configureOverlay");
    EXPECT_EQ(reply.get("ok"), Value(true));
    EXPECT_EQ(reply.get("capability"), Value("supported"));
    const Map& state = *reply.get("value").asMap();
    EXPECT_EQ(state.get("visible"), Value(true));
    EXPECT_EQ(state.get("borderless"), Value(true));
    EXPECT_EQ(state.get("transparent"), Value(true));
    EXPECT_EQ(state.get("level"), Value(1000));
    EXPECT_TRUE(host.port.keptAbove);

    // Not on top: level 0, and the desktop behaviour is applied all the same.
    const int joins = host.port.desktopJoins;
    const Map lowered =
        host.windowStateAfter("configureOverlay", Map{{"alwaysOnTop", false}, {"visible", false}});
    EXPECT_EQ(lowered.get("level"), Value(0));
    EXPECT_EQ(lowered.get("alwaysOnTop"), Value(false));
    EXPECT_EQ(lowered.get("visible"), Value(false));
    EXPECT_EQ(lowered.get("joinsAllSpaces"), Value(true));
    EXPECT_FALSE(host.port.keptAbove);
    EXPECT_GT(host.port.desktopJoins, joins);
}

// Checks one entry of the window state per call. A missing or mistyped "enabled" reads as false:
// the integer 1 leaves the level at 0 and the text "true" leaves borderless off, unlike the
// lenient reading when a hotkey is registered.
TEST_F(NativeMethodDispatcherTest, WindowSwitchesDefaultToOffAndAnswerTheWindowState) {
    struct Row {
        const char* method;
        Value arguments;
        const char* key;
        Value expected;
    };
    // The rows run in order on one host, so each starts from the state the rows before it left.
    // The style mask in the last row is read after borderless was switched off; moving rows can
    // change what is expected.
    const std::vector<Row> rows = {
        {"showOverlay", Value(), "visible", Value(true)},
        {"hideOverlay", Value(), "visible", Value(false)},
        {"setAlwaysOnTop", Map{{"enabled", true}}, "level", Value(1000)},
        {"setAlwaysOnTop", Value(), "alwaysOnTop", Value(false)},
        {"setAlwaysOnTop", Map{{"enabled", 1}}, "level", Value(0)},
        {"setTransparent", Map{{"enabled", true}}, "nonOpaque", Value(true)},
        {"setTransparent", Value(), "transparent", Value(false)},
        {"setBorderless", Map{{"enabled", true}}, "borderless", Value(true)},
        {"setBorderless", Map{{"enabled", "true"}}, "borderless", Value(false)},
        {"setClickThrough", Map{{"enabled", true}}, "clickThrough", Value(true)},
        {"setClickThrough", Value(List{}), "clickThrough", Value(false)},
        {"currentWindowState", Value(), "styleMask", Value(15)},
    };
    for (const Row& row : rows) {
        const Map state = host.windowStateAfter(row.method, row.arguments);
        EXPECT_EQ(state.get(row.key), row.expected) << row.method << " " << row.arguments;
        // The state has 13 entries whichever method answers it. A new entry changes this number
        // here and in the bounds test.
        EXPECT_EQ(state.size(), 13u);
    }
}

TEST_F(NativeMethodDispatcherTest, InteractiveRegionsAnswerTrueEvenWhenAllAreDropped) {
    // Left and right are both 5, so the region has no width and is dropped. The answer is true all
    // the same, and the count has to be read to learn what was kept.
    EXPECT_EQ(host.valueOf("setInteractiveRegions",
                           Map{{"regions",
                                List{Map{{"left", 5}, {"top", 0}, {"right", 5}, {"bottom", 9}}}}}),
              Value(true));
    EXPECT_EQ(host.window->interactiveRegionCount(), 0u);
    EXPECT_EQ(host.valueOf("setInteractiveRegions",
                           Map{{"regions",
                                List{Map{{"left", 0}, {"top", 0}, {"right", 40.5}, {"bottom", 9}}}},
                               {"devicePixelRatio", 2}}),
              Value(true));
    // The count is also part of the ink state, which can be asked for before the ink layer is
    // initialized.
    EXPECT_EQ(
        host.valueOf("currentNativeInkRenderTargetState").asMap()->get("interactiveRegionCount"),
        Value(1));
}

// The frame's top is 1080 - y - height: y 200 with height 300 gives 1080 - 200 - 300 = 580. Sizes
// are at least one pixel, and results are held within the window system's coordinates.
TEST_F(NativeMethodDispatcherTest, OverlayBoundsAreFlippedIntoTheWindowSystemAndBounded) {
    constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        Value arguments;
        PixelRect frame;
    };
    // In the fractions case the top comes from the unrounded height: 1080 - 50.5 = 1029.5 rounds
    // to 1030, whereas subtracting the rounded 51 would give 1029. Missing sizes become 1 before
    // the flip, hence the top at 1080 - 1 = 1079. In the last case the flipped y is hugely
    // negative and stops at -32767.
    const std::vector<Case> cases = {
        {"y up from the first screen's bottom",
         Map{{"x", 100}, {"y", 200}, {"width", 400}, {"height", 300}},
         {100, 580, 400, 300}},
        {"fractions round",
         Map{{"x", 10.4}, {"y", 0.0}, {"width", 99.6}, {"height", 50.5}},
         {10, 1030, 100, 51}},
        {"width 0 is one pixel wide",
         Map{{"x", 0}, {"y", 0}, {"width", 0}, {"height", 10}},
         {0, 1070, 1, 10}},
        {"a bounds map is not read",
         Map{{"bounds", Map{{"x", 5}, {"width", 50}}}},
         {0, 1079, 1, 1}},
        {"not finite reads the defaults",
         Map{{"x", kQuietNaN}, {"width", kQuietNaN}, {"height", 2}},
         {0, 1078, 1, 2}},
        {"sixteen-bit coordinates",
         Map{{"x", -1e300}, {"y", 1e300}, {"width", 1e300}, {"height", 40000}},
         {-32767, -32767, 32767, 32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Map state = host.windowStateAfter("setOverlayBounds", c.arguments);
        EXPECT_EQ(host.port.windowFrame, c.frame);
        EXPECT_EQ(state.size(), 13u);
    }

    // At two device pixels per logical pixel the window system's limit is half as far.
    host.port.pixelRatio = 2;
    // Half of 32767 is 16383.5, cut to 16383: doubled that is 32766, still inside the limit, while
    // 16384 would double to 32768. The missing y reads as 0, so the top is 1080 - 10 = 1070.
    host.call("setOverlayBounds", Map{{"x", 20000}, {"width", 20000}, {"height", 10}});
    EXPECT_EQ(host.port.windowFrame, (PixelRect{16383, 1070, 16383, 10}));
}

// Initializing also makes the window transparent and raises it to level 1000, which is why it
// starts out opaque and at the normal level.
TEST_F(NativeMethodDispatcherTest, InitializingTheInkLayerPlacesTheOverlayAndReadiesTheLayer) {
    host.window->setTransparent(false);
    host.window->setLevel(MainVellumWindow::kNormalLevel);
    // The bounds map wins over the top-level x of 500. setOverlayBounds is the other way round and
    // ignores such a map. A blank display id is answered as "unknown".
    const Value state =
        host.valueOf("initializeNativeInkRenderTarget",
                     Map{{"bounds", Map{{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}}},
                         {"x", 500},
                         {"displayId", "   "},
                         {"dpiScale", 2}});
    EXPECT_EQ(host.port.windowFrame, (PixelRect{0, 0, 1920, 1080}));
    const Map& ink = *state.asMap();
    EXPECT_EQ(ink.get("initialized"), Value(true));
    EXPECT_EQ(ink.get("displayId"), Value("unknown"));
    EXPECT_EQ(ink.get("dpiScale"), Value(2.0));
    // The ink state answers the bounds in the channel's coordinates, as doubles, although integers
    // were sent.
    EXPECT_EQ(ink.get("bounds"),
              Value(Map{{"x", 0.0}, {"y", 0.0}, {"width", 1920.0}, {"height", 1080.0}}));
    const Map& window = *ink.get("windowState").asMap();
    EXPECT_EQ(window.get("transparent"), Value(true));
    EXPECT_EQ(window.get("level"), Value(1000));
    EXPECT_EQ(ink.size(), 20u);

    // Without a bounds map, the top level; the layer drops what it drew.
    const Map resized = *host.valueOf("resizeNativeInkRenderTarget", Map{{"x", 10},
                                                                         {"y", 20},
                                                                         {"width", 300},
                                                                         {"height", 200},
                                                                         {"displayId", "screen-9"}})
                             .asMap();
    // 1080 - 20 - 200 = 860. The display id sent with the resize does not show up in the state,
    // and the missing scale reads as 1.0 instead of keeping the earlier 2.
    EXPECT_EQ(host.port.windowFrame, (PixelRect{10, 860, 300, 200}));
    EXPECT_EQ(resized.get("displayId"), Value("unknown"));
    EXPECT_EQ(resized.get("dpiScale"), Value(1.0));
    EXPECT_EQ(resized.get("lastRendererReasonCode"), Value("macos_native_ink_cache_invalidated"));
}

TEST_F(NativeMethodDispatcherTest, HidingTheInkLayerHidesTheWholeWindow) {
    host.call("initializeNativeInkRenderTarget");
    // Set by hand so that hiding has something to change.
    host.port.visible = true;
    const Map hidden =
        *host.valueOf("setNativeInkRenderTargetVisible", Map{{"visible", false}}).asMap();
    EXPECT_FALSE(host.port.visible);
    EXPECT_EQ(hidden.get("visible"), Value(false));
    EXPECT_EQ(hidden.get("windowState").asMap()->get("visible"), Value(false));

    // Without arguments this method shows the layer, while the window's own switches default to
    // off.
    const Map shown = *host.valueOf("setNativeInkRenderTargetVisible").asMap();
    EXPECT_TRUE(host.port.visible);
    EXPECT_EQ(shown.get("visible"), Value(true));
}

// Covers a layer that is not ready and a command that is not understood. The first gives the same
// word as code and capability; the second gives the code unsupported with the capability degraded.
TEST_F(NativeMethodDispatcherTest, SubmissionsAreRefusedWithTheFailureReply) {
    const Map early = host.call("submitNativeInkFrame", Map{{"sequence", 1}});
    EXPECT_EQ(
        early,
        (Map{{"ok", false},
             {"capability", "temporarilyUnavailable"},
             {"failure", Map{{"service", "overlayCompositor"},
                             {"operation", "submitNativeInkFrame"},
                             {"code", "temporarilyUnavailable"},
                             {"capability", "temporarilyUnavailable"},
                             {"recoverable", true},
                             {"message", "macOS native ink render target is not initialized."}}}}));
    // The refusal is recorded in the state too, without initializing the layer.
    const Map state = *host.valueOf("currentNativeInkRenderTargetState").asMap();
    EXPECT_EQ(state.get("lastParserReasonCode"), Value("temporarilyUnavailable"));
    EXPECT_EQ(state.get("initialized"), Value(false));

    // A ready layer refuses a command that is no frame it knows as unsupported.
    host.call("initializeNativeInkRenderTarget");
    const Map refused = host.call("submitNativeInkCommands", Map{{"commands", List{Map{}}}});
    EXPECT_EQ(refused.get("ok"), Value(false));
    EXPECT_EQ(refused.get("capability"), Value("degraded"));
    EXPECT_EQ(refused.get("failure").asMap()->get("code"), Value("unsupported"));
    // Each submit method puts its own name into the failure, so the caller can tell which call was
    // refused.
    EXPECT_EQ(refused.get("failure").asMap()->get("operation"), Value("submitNativeInkCommands"));
}

// Both methods answer the ink state, not null, and leave a reason that says what was done last.
// Disposing also takes back the initialized mark.
TEST_F(NativeMethodDispatcherTest, ClearAndDisposeAnswerTheInkState) {
    host.call("initializeNativeInkRenderTarget");
    EXPECT_EQ(host.valueOf("clearNativeInkRenderTarget").asMap()->get("lastRendererReasonCode"),
              Value("macos_native_ink_cleared"));
    const Map disposed = *host.valueOf("disposeNativeInkRenderTarget").asMap();
    EXPECT_EQ(disposed.get("initialized"), Value(false));
    EXPECT_EQ(disposed.get("lastRendererReasonCode"), Value("macos_blank_layer_disposed"));
}

TEST_F(NativeMethodDispatcherTest, PermissionRepliesCarryTheHotkeyCapability) {
    host.permissions.state = {false, "denied"};
    const Map snapshot = host.call("getPermissionSnapshot");
    EXPECT_EQ(snapshot.get("capability"), Value("permissionRequired"));
    EXPECT_EQ(snapshot.get("value").asMap()->get("needsUserAction"), Value(true));

    host.permissions.state = {true, "granted"};
    const Map requested = host.call("requestAccessibilityPermission");
    EXPECT_EQ(host.permissions.requests, 1);
    // A granted permission alone does not make hotkeys supported: nothing has started the key
    // filter in this test, and the reply says degraded.
    EXPECT_EQ(requested.get("capability"), Value("degraded"));
    EXPECT_EQ(requested.get("value").asMap()->get("accessibility"), Value("granted"));

    const Map capabilities = host.call("getCapabilities");
    // Asking for the capabilities succeeds as supported even in the same host state that made the
    // permission reply degraded.
    EXPECT_EQ(capabilities.get("capability"), Value("supported"));
    EXPECT_EQ(capabilities.get("value").asMap()->size(), 9u);
}

TEST_F(NativeMethodDispatcherTest, DisplaysAnswerInTheChannelsCoordinates) {
    const Value displays = host.valueOf("getDisplayTopology");
    // Asserted first, since taking the front of an empty list is undefined. The id below joins the
    // screen's name and number with a hyphen.
    ASSERT_EQ(displays.asList()->size(), 1u);
    EXPECT_EQ(displays.asList()->front().asMap()->get("id"), Value("screen-60"));
    EXPECT_EQ(host.valueOf("getVirtualDesktopBounds"),
              Value(Map{{"x", 0.0}, {"y", 0.0}, {"width", 1920.0}, {"height", 1080.0}}));
}

TEST_F(NativeMethodDispatcherTest, TextFocusIsAnsweredWhenTheWindowSystemGrantsIt) {
    // The focus is not granted at the first query, so the call is invoked without waiting and the
    // harness clock is moved on by hand. Peeking then looks at the outcome without blocking, and
    // null would mean there is no answer yet.
    host.port.focusAfterQueries = 2;
    const auto future = host.native.invoke("requestTextInputFocus");
    host.executor.advance(std::chrono::milliseconds(20));
    const auto* outcome = future.peek();
    ASSERT_TRUE(outcome != nullptr && outcome->hasValue());
    EXPECT_EQ(outcome->value(), toolkit::MethodResponse(Value(Map{
                                    {"ok", true}, {"capability", "supported"}, {"value", true}})));
}

}  // namespace
}  // namespace corvane::host
