/*
 * Applies displays to an OverlayDisplayCoordinator and compares the host calls and diagnostic
 * events that follow. An accepted display moves the window, sets up the render target or, if that
 * is already done, resizes it, then raises the window and reads the target's state back. Whether
 * the target is set up is remembered between requests, so the order of requests within a test
 * matters. Requests run one after another, and a failed one leaves the coordinator ready for the
 * next.
 */
#include "app/controllers/OverlayDisplayCoordinator.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/controllers/HostFixture.h"
#include "native/support/Settle.h"

namespace corvane {
namespace {

using testing::HostAnswer;
using Strings = std::vector<std::string>;

// The width goes into both rectangles, so a width of 0 makes the full and the visible bounds
// unusable together. The visible height of 957 plus its top of 25 reaches the full height of 982.
DisplayInfo displayNamed(std::string id, double scale = 2.0, double width = 1512) {
    return DisplayInfo{.displayId = std::move(id),
                       .bounds = {0, 0, width, 982},
                       .visibleBounds = {0, 25, width, 957},
                       .scaleFactor = scale,
                       .primary = true};
}

struct DisplayHarness : testing::HostFixture {
    // The coordinator keeps pointers to the window and compositor of the fixture. They belong to
    // the base class, so they exist before the coordinator and outlive it.
    OverlayDisplayCoordinator coordinator{
        {.overlayWindow = &overlayWindow, .compositor = &compositor, .logger = logger}};

    // An empty optional equals neither true nor false, so the checks on this result also fail when
    // there is no answer in it.
    std::optional<bool> apply(const DisplayInfo& display) {
        return testing::settle(executor, coordinator.applyDisplay(display));
    }

    // Keeps the order in which the events were recorded; tests rely on that when they pick an
    // event by its index.
    std::vector<DiagnosticEvent> named(const std::string& name) const {
        std::vector<DiagnosticEvent> found;
        for (const DiagnosticEvent& event : events()) {
            if (event.name() == name) {
                found.push_back(event);
            }
        }
        return found;
    }
};

// The first setup sets the bounds twice and configures the overlay before it creates the render
// target. The resize list below has neither the second move nor the configuration.
const Strings kInitialize = {"setOverlayBounds",    "setOverlayBounds",
                             "configureOverlay:on", "initializeNativeInkRenderTarget",
                             "setAlwaysOnTop",      "currentNativeInkRenderTargetState"};
const Strings kResize = {"setOverlayBounds", "resizeNativeInkRenderTarget", "setAlwaysOnTop",
                         "currentNativeInkRenderTargetState"};

TEST(OverlayDisplayCoordinatorTest, UnusableDisplaysAreRefusedWithoutACall) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A blank id, a scale of zero, a scale that is not a number and an empty width are each
    // refused before the host is called, and without an event.
    for (const DisplayInfo& display :
         {displayNamed("  "), displayNamed("screen-1", 0.0), displayNamed("screen-1", nan),
          displayNamed("screen-1", 2.0, 0.0)}) {
        DisplayHarness h;
        EXPECT_EQ(h.apply(display), false);
        EXPECT_TRUE(h.calls().empty());
        EXPECT_TRUE(h.events().empty());
    }
}

TEST(OverlayDisplayCoordinatorTest, TheLayerIsSetUpOnceThenResizedAndSetUpAgainAfterAFailure) {
    DisplayHarness h;
    EXPECT_EQ(h.apply(displayNamed("screen-1")), true);
    EXPECT_EQ(h.calls(), kInitialize);
    EXPECT_TRUE(h.coordinator.compositorInitialized());
    // Forgets the calls so far, so the next comparison covers only the request that follows.
    h.host.clearCalls();

    EXPECT_EQ(h.apply(displayNamed("screen-2")), true);
    EXPECT_EQ(h.calls(), kResize);
    const toolkit::Map resized =
        *h.host.callsOf("resizeNativeInkRenderTarget").at(0).arguments.asMap();
    EXPECT_EQ(resized.get("displayId"), toolkit::Value("screen-2"));
    EXPECT_EQ(resized.get("dpiScale"), toolkit::Value(2.0));
    h.host.clearCalls();

    // Only the next resize fails; the one already sent for screen-2 does not count.
    h.failNthCall(
        "resizeNativeInkRenderTarget", 1,
        HostAnswer::failure("overlayCompositor", "unavailable", "temporarilyUnavailable"));
    // The failed resize also withdraws the initialized mark. Without that, the next request would
    // try to resize a target that may be gone instead of building it again.
    EXPECT_EQ(h.apply(displayNamed("screen-1")), false);
    EXPECT_FALSE(h.coordinator.compositorInitialized());
    h.host.clearCalls();

    EXPECT_EQ(h.apply(displayNamed("screen-1")), true);
    EXPECT_EQ(h.calls(), kInitialize);

    const std::vector<DiagnosticEvent> applied = h.named("display_topology.apply");
    // Four requests give four events: setup, resize, failed resize and new setup. Index 2 is
    // therefore the failure, reported as a warning with accepted set to false, and index 3 is the
    // recovery.
    ASSERT_EQ(applied.size(), 4U);
    const DiagnosticEvent& failed = applied[2];
    EXPECT_EQ(failed.severity(), DiagnosticSeverity::warning);
    EXPECT_EQ(failed.category(), DiagnosticCategory::displayTopology);
    const DiagnosticProperties expected{{"displayId", "screen-1"}, {"primary", true},
                                        {"dpiScale", 2.0},         {"width", 1512.0},
                                        {"height", 982.0},         {"accepted", false}};
    EXPECT_EQ(failed.properties(), expected);
    EXPECT_EQ(applied[3].severity(), DiagnosticSeverity::info);
}

TEST(OverlayDisplayCoordinatorTest, AWindowThatDoesNotMoveEndsTheRequestWithoutAnEvent) {
    DisplayHarness h;
    // The host refuses the first move, so the request stops after one call and never reaches the
    // render target. No event is recorded, unlike after the failed resize above.
    h.host.answer("setOverlayBounds",
                  HostAnswer::failure("overlayWindow", "unavailable", "degraded"));
    EXPECT_EQ(h.apply(displayNamed("screen-1")), false);
    EXPECT_EQ(h.calls(), Strings{"setOverlayBounds"});
    EXPECT_TRUE(h.events().empty());
}

TEST(OverlayDisplayCoordinatorTest, ASecondRequestStartsOnlyAfterTheFirstEnded) {
    DisplayHarness h;
    // The held reply stops the first request in the middle of its setup. The second must not send
    // even its first move until then, or the calls for two displays would mix.
    h.host.answer("initializeNativeInkRenderTarget", HostAnswer::held());
    auto first = h.coordinator.applyDisplay(displayNamed("screen-1"));
    auto second = h.coordinator.applyDisplay(displayNamed("screen-2"));
    h.executor.runUntilIdle();
    EXPECT_EQ(h.calls(), (Strings{"setOverlayBounds", "setOverlayBounds", "configureOverlay:on",
                                  "initializeNativeInkRenderTarget"}));

    h.host.releaseHeld("initializeNativeInkRenderTarget",
                       h.usualAnswer("initializeNativeInkRenderTarget"));
    EXPECT_EQ(testing::settle(h.executor, first), true);
    EXPECT_EQ(testing::settle(h.executor, second), true);
    // Once released, the first request finishes its setup. The second then finds the target
    // initialized and takes the shorter resize path.
    Strings expected = kInitialize;
    expected.insert(expected.end(), kResize.begin(), kResize.end());
    EXPECT_EQ(h.calls(), expected);
}

TEST(OverlayDisplayCoordinatorTest, ARaiseIsRecordedAndDoesNotBlockTheNextRequest) {
    DisplayHarness h;
    // A malformed reply raises an error instead of giving a refusal. The request still answers
    // false, but the error is recorded as a native.failure event, and the next request must not
    // inherit it.
    h.failNthCall("setOverlayBounds", 1, HostAnswer::malformed());
    EXPECT_EQ(h.apply(displayNamed("screen-1")), false);
    const std::vector<DiagnosticEvent> failures = h.named("native.failure");
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].properties().at("operation"), "applyDisplay");
    EXPECT_EQ(failures[0].properties().at("service"), "displayTopology");
    EXPECT_EQ(failures[0].properties().at("code"), "unexpected");

    EXPECT_EQ(h.apply(displayNamed("screen-1")), true);
}

}  // namespace
}  // namespace corvane
