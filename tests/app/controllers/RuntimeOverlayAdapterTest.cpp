/*
 * These tests pin how the overlay helpers turn host answers into plain results: a bool, a list of
 * displays or a stream of signals. An answer counts only if the call succeeded and, where the
 * service reports a support level, that level is usable; otherwise the caller gets false or an
 * empty list. Showing and hiding the board is a sequence of host calls whose order matters, so
 * those tests compare the whole call log. Each case builds its own fixture, so scripted answers
 * and logged calls never carry over.
 */
#include "app/controllers/RuntimeOverlayAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controllers/HostFixture.h"
#include "native/MacOSNativeInputService.h"
#include "native/support/Settle.h"

namespace corvane {
namespace {

using testing::HostAnswer;
using toolkit::List;
using toolkit::Map;
using Strings = std::vector<std::string>;

// The ink layer may only be on while the window is: it goes off before the window hides and on
// after the window shows.
TEST(RuntimeOverlayAdapterTest, TheInkLayerHidesBeforeTheWindowAndShowsAfterIt) {
    struct Case {
        const char* name;
        bool visible;
        bool withCompositor;
        Strings calls;
    };
    // With a compositor, both directions end by setting always-on-top and reading the ink state
    // back.
    const std::string state = "currentNativeInkRenderTargetState";
    const Case cases[] = {
        {"hide with native ink",
         false,
         true,
         {"setNativeInkRenderTargetVisible:off", "configureOverlay:off", "setAlwaysOnTop", state}},
        {"show with native ink",
         true,
         true,
         {"configureOverlay:on", "setNativeInkRenderTargetVisible:on", "setAlwaysOnTop", state}},
        {"hide without", false, false, {"configureOverlay:off"}},
        {"show without", true, false, {"configureOverlay:on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::HostFixture h;
        // A null compositor means there is no native ink layer, and the change shrinks to the
        // single configureOverlay call.
        EXPECT_EQ(testing::settle(h.executor, RuntimeOverlayAdapter::setBoardVisible(
                                                  h.overlayWindow, c.visible,
                                                  c.withCompositor ? &h.compositor : nullptr)),
                  true);
        EXPECT_EQ(h.calls(), c.calls);
    }
}

// Hiding goes on after the ink layer fails, so the board does not stay on screen because of it.
// The log is the same as for a successful hide; only the combined answer tells the caller that a
// step failed.
TEST(RuntimeOverlayAdapterTest, AFailedLayerStepStillMovesTheWindowButAnswersFalse) {
    testing::HostFixture h;
    h.host.answer("setNativeInkRenderTargetVisible",
                  HostAnswer::failure("overlayCompositor", "unavailable", "degraded"));
    EXPECT_EQ(testing::settle(h.executor, RuntimeOverlayAdapter::setBoardVisible(
                                              h.overlayWindow, false, &h.compositor)),
              false);
    EXPECT_EQ(h.calls(), (Strings{"setNativeInkRenderTargetVisible:off", "configureOverlay:off",
                                  "setAlwaysOnTop", "currentNativeInkRenderTargetState"}));
}

// Two conditions must both hold: the host answered true, and its support level is usable.
// "degraded" still counts, whereas "unsupported" and "permissionRequired" cancel a true answer. A
// failed call is false even when the level says "supported".
TEST(RuntimeOverlayAdapterTest, RegionsCountOnlyWhenTakenByAUsableService) {
    struct Case {
        HostAnswer answer;
        bool taken;
    };
    const Case cases[] = {
        {HostAnswer::success(true), true},
        {HostAnswer::success(true, "degraded"), true},
        {HostAnswer::success(true, "unsupported"), false},
        {HostAnswer::success(true, "permissionRequired"), false},
        {HostAnswer::success(false), false},
        {HostAnswer::failure("overlayCompositor", "unavailable", "supported"), false},
        {HostAnswer::notImplemented(), false},
    };
    for (const Case& c : cases) {
        testing::HostFixture h;
        h.host.answer("setInteractiveRegions", c.answer);
        EXPECT_EQ(testing::settle(h.executor, RuntimeOverlayAdapter::setNativeInteractiveRegions(
                                                  h.interaction, {{1, 2, 3, 4}}, 2.0)),
                  c.taken);
        // Checked in every case, since the request is the same whatever the host answers. The
        // rectangle goes out as left, top, right, bottom in the units it was given: with a ratio
        // of 2.0, the 1 stays 1.0 and the ratio travels beside it.
        const Map sent = *h.host.callsOf("setInteractiveRegions").at(0).arguments.asMap();
        EXPECT_EQ(sent.get("devicePixelRatio"), toolkit::Value(2.0));
        EXPECT_EQ(*sent.get("regions").asList(),
                  (List{Map{{"left", 1.0}, {"top", 2.0}, {"right", 3.0}, {"bottom", 4.0}}}));
    }
}

TEST(RuntimeOverlayAdapterTest, DisplaysAreListedOnlyFromAUsableAnswer) {
    // A display to the left of the origin, hence the negative x. Its visible area starts 25 lower
    // and is 25 shorter (900 - 25 = 875), so mixing up the two rectangles would show.
    const Map screen{{"id", "screen-7"},   {"x", -1440.0},           {"y", 0.0},
                     {"width", 1440.0},    {"height", 900.0},        {"visibleX", -1440.0},
                     {"visibleY", 25.0},   {"visibleWidth", 1440.0}, {"visibleHeight", 875.0},
                     {"scaleFactor", 2.0}, {"primary", false}};
    struct Case {
        HostAnswer answer;
        std::size_t displays;
    };
    const Case cases[] = {
        {HostAnswer::success(List{screen}), 1},
        {HostAnswer::success(List{screen}, "degraded"), 1},
        {HostAnswer::success(List{screen}, "unsupported"), 0},
        {HostAnswer::success(), 0},
        {HostAnswer::failure("displayTopology", "unavailable", "supported"), 0},
    };
    for (const Case& c : cases) {
        testing::HostFixture h;
        h.host.answer("getDisplayTopology", c.answer);
        const auto displays =
            testing::settle(h.executor, RuntimeOverlayAdapter::getOverlayDisplays(h.topology));
        // An unusable answer still settles with a value, an empty list, so callers need no
        // separate error path.
        ASSERT_TRUE(displays.has_value());
        ASSERT_EQ(displays->size(), c.displays);
        if (c.displays == 1) {
            const OverlayDisplayInfo& display = displays->front();
            EXPECT_EQ(display.id, "screen-7");
            EXPECT_EQ(display.bounds, (OverlayDisplayBounds{-1440, 0, 1440, 900}));
            EXPECT_EQ(display.visibleBounds, (OverlayDisplayBounds{-1440, 25, 1440, 875}));
            EXPECT_EQ(display.scaleFactor, 2.0);
            EXPECT_FALSE(display.primary);
            // Converting to the other display type and back must keep the visible area, which
            // differs from the full bounds here and so cannot be rebuilt from them.
            EXPECT_EQ(RuntimeOverlayAdapter::toOverlayDisplayInfo(
                          RuntimeOverlayAdapter::toDisplayInfo(display))
                          .visibleBounds,
                      display.visibleBounds);
        }
    }
}

TEST(RuntimeOverlayAdapterTest, TextFocusIsGrantedOnlyByATrueAnswer) {
    struct Case {
        HostAnswer answer;
        bool granted;
    };
    // A success that carries no value is not consent: focus needs an explicit true.
    const Case cases[] = {
        {HostAnswer::success(true), true},
        {HostAnswer::success(false), false},
        {HostAnswer::success(), false},
        {HostAnswer::failure("overlayWindow", "unavailable", "supported"), false},
    };
    for (const Case& c : cases) {
        testing::HostFixture h;
        h.host.answer("requestTextInputFocus", c.answer);
        EXPECT_EQ(
            testing::settle(h.executor, RuntimeOverlayAdapter::requestTextInputFocus(h.lifecycle)),
            c.granted);
    }
}

TEST(RuntimeOverlayAdapterTest, EveryCancellationInterruptsAHoldButOnlyDisplayChangesReload) {
    testing::HostFixture h;
    // Built on the fixture's own link, so the system events sent by the fake host below reach this
    // service.
    MacOSNativeInputService input(h.link.app(),
                                  {false, NativeInputFeatureFlag::kEnvironmentSource});
    int interruptions = 0;
    int topologyChanges = 0;
    const toolkit::Subscription holds = RuntimeOverlayAdapter::holdInterruptions(input).listen(
        [&](const std::monostate&) { ++interruptions; });
    const toolkit::Subscription displays =
        RuntimeOverlayAdapter::displayTopologyChanges(input).listen(
            [&](const std::monostate&) { ++topologyChanges; });
    // Lets the work queued by subscribing finish before the first event is sent.
    h.executor.runUntilIdle();

    for (const char* type : {"app:deactivated", "screen:changed", "hold:timeout", "display:changed",
                             "input:permissionRequired", "something:else"}) {
        h.host.systemEvents().send(Map{{"type", type}});
    }
    h.executor.runUntilIdle();

    // Six events were sent, and neither stream passes all of them on. The signals carry no data,
    // so only their number can be compared.
    EXPECT_EQ(interruptions, 4);
    EXPECT_EQ(topologyChanges, 2);
}

}  // namespace
}  // namespace corvane
