/*
 * Switches pointer mode on and off through the coordinator and checks which host calls it makes,
 * in what order, and how it undoes a switch that fails halfway. A switch passes the interactive
 * regions on, changes click-through, brings the compositor along if there is one, and ends by
 * configuring the overlay. The coordinator remembers regions, pixel ratio, mode and whether a
 * failed undo has left the host in doubt. Switches and region updates share one queue, so a later
 * request sees the result of the earlier one.
 */
#include "app/controllers/OverlayPointerInteractionCoordinator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controllers/HostFixture.h"
#include "app/controllers/RuntimeOverlayAdapter.h"
#include "native/support/Settle.h"

namespace corvane {
namespace {

using testing::HostAnswer;
using Strings = std::vector<std::string>;
using Regions = OverlayPointerInteractionCoordinator::Regions;

const Regions kToolbarRegions = {{10, 10, 300, 60}};

struct PointerHarness : testing::HostFixture {
    // Without a compositor the coordinator gets a null pointer and leaves out the compositor's
    // steps. It is built in the constructor's body, when the services of the base fixture already
    // exist, and it is destroyed before them.
    explicit PointerHarness(bool withCompositor) {
        coordinator = std::make_unique<OverlayPointerInteractionCoordinator>(
            OverlayPointerInteractionCoordinator::Collaborators{
                .pointerModeService = &pointerMode,
                .overlayWindow = &overlayWindow,
                .compositor = withCompositor ? &compositor : nullptr,
                .setNativeRegions =
                    [this](const Regions& regions, double ratio) {
                        // Region updates take the real adapter to the host, so they appear in the
                        // recorded calls with their arguments and the pixel ratio.
                        return RuntimeOverlayAdapter::setNativeInteractiveRegions(interaction,
                                                                                  regions, ratio);
                    },
                .logger = logger});
    }

    std::optional<bool> regions(Regions next, double ratio = 2.0) {
        return testing::settle(executor,
                               coordinator->setInteractiveRegions(std::move(next), ratio));
    }
    std::optional<bool> switchPointerMode(bool enabled) {
        return testing::settle(executor, coordinator->setPointerModeEnabled(enabled));
    }

    // The last "pointer_mode.transition" event.
    std::optional<DiagnosticEvent> transition() const {
        std::optional<DiagnosticEvent> last;
        for (const DiagnosticEvent& event : events()) {
            if (event.name() == "pointer_mode.transition") {
                last = event;
            }
        }
        return last;
    }

    // Joins operation, service and code of each failure into one string, so a test can compare the
    // whole list at once. A missing property throws and fails the test.
    Strings nativeFailures() const {
        Strings failures;
        for (const DiagnosticEvent& event : events()) {
            if (event.name() == "native.failure") {
                failures.push_back(event.properties().at("operation").get<std::string>() + "/" +
                                   event.properties().at("service").get<std::string>() + "/" +
                                   event.properties().at("code").get<std::string>());
            }
        }
        return failures;
    }

    std::unique_ptr<OverlayPointerInteractionCoordinator> coordinator;
};

TEST(OverlayPointerInteractionCoordinatorTest, HostCallsOfEachRequestInOrder) {
    const std::string regions = "setInteractiveRegions";
    const std::string state = "currentNativeInkRenderTargetState";
    struct Case {
        bool withCompositor;
        Strings enable;
        Strings regionsWhileOn;
        Strings disable;
    };
    // With a compositor, its passthrough adds a group of three calls: regions, click-through and a
    // read of the state. On enabling, the group comes before the window's own click-through; on
    // disabling, the window goes first. That is why setClickThrough appears twice in both lists.
    // The compositor rows also raise the window and read the state again before the overlay is
    // configured.
    const Case cases[] = {
        {false,
         {regions, "setClickThrough:on", regions, "configureOverlay:off"},
         {regions},
         {"setClickThrough:off", "configureOverlay:off"}},
        {true,
         {regions, regions, "setClickThrough:on", state, "setClickThrough:on", regions,
          "setAlwaysOnTop", state, "configureOverlay:off"},
         {regions, regions, "setClickThrough:on", state},
         {"setClickThrough:off", regions, "setClickThrough:off", state, "setAlwaysOnTop", state,
          "configureOverlay:off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withCompositor ? "with a compositor" : "without a compositor");
        PointerHarness h(c.withCompositor);
        // The remembered visibility decides the last call of a switch: hidden gives
        // configureOverlay:off. The tests that never set it expect configureOverlay:on.
        h.coordinator->rememberBoardVisible(false);
        ASSERT_EQ(h.regions(kToolbarRegions), true);
        h.host.clearCalls();

        EXPECT_EQ(h.switchPointerMode(true), true);
        EXPECT_EQ(h.calls(), c.enable);
        EXPECT_TRUE(h.coordinator->pointerModeEnabled());
        h.host.clearCalls();

        // The same regions are sent again, not skipped as unchanged. With a compositor and pointer
        // mode on, its passthrough is renewed too.
        EXPECT_EQ(h.regions(kToolbarRegions), true);
        EXPECT_EQ(h.calls(), c.regionsWhileOn);
        h.host.clearCalls();

        EXPECT_EQ(h.switchPointerMode(false), true);
        EXPECT_EQ(h.calls(), c.disable);
        EXPECT_FALSE(h.coordinator->pointerModeEnabled());
    }
}

// Names the host call that has to fail. The number matters because one switch may call the same
// method several times.
struct Failure {
    std::string method;
    int nth;  // counted from the start of the switch
};

TEST(OverlayPointerInteractionCoordinatorTest, AFailureAtEachStepIsUndone) {
    const std::string sIR = "setInteractiveRegions";
    const std::string state = "currentNativeInkRenderTargetState";
    struct Case {
        const char* name;
        bool withCompositor;
        bool enable;  // else disable from on
        std::vector<Failure> failures;
        bool raise;  // the failing calls answer bytes that do not decode
        Strings calls;
        const char* reasonCode;
        // False means that the undo itself failed, so what the host now has is uncertain and the
        // coordinator must ask for a resync.
        bool rollbackConfirmed;
        Strings nativeFailures;
    };
    // Each list holds the calls up to the failing one, followed by the undo. If the first regions
    // are refused there is nothing to undo. A refused click-through is still set back, as in on,
    // off. Later failures undo more: with a compositor, a refusal of the third region call turns
    // the window's click-through off first and then the compositor's passthrough, the reverse of
    // the order in which they went on. Undoing a failed disable turns click-through on again and
    // sends the regions once more.
    const std::vector<Case> cases = {
        {"first regions refused",
         false,
         true,
         {{sIR, 1}},
         false,
         {sIR},
         "native_regions_failed",
         true,
         {}},
        {"click-through refused",
         false,
         true,
         {{"setClickThrough", 1}},
         false,
         {sIR, "setClickThrough:on", "setClickThrough:off"},
         "legacy_pointer_mode_failed",
         true,
         {}},
        {"second regions refused",
         false,
         true,
         {{sIR, 2}},
         false,
         {sIR, "setClickThrough:on", sIR, "setClickThrough:off"},
         "native_regions_failed",
         true,
         {}},
        {"second regions refused and the undo refused",
         false,
         true,
         {{sIR, 2}, {"setClickThrough", 2}},
         false,
         {sIR, "setClickThrough:on", sIR, "setClickThrough:off"},
         "native_regions_failed",
         false,
         {}},
        {"click-through raises",
         false,
         true,
         {{"setClickThrough", 1}},
         true,
         {sIR, "setClickThrough:on", "setClickThrough:off"},
         "native_exception",
         true,
         {"setPointerModeEnabled/overlayInteraction/unexpected"}},
        {"window re-topping raises after the switch",
         false,
         true,
         {{"configureOverlay", 1}},
         true,
         {sIR, "setClickThrough:on", sIR, "configureOverlay:on", "setClickThrough:off"},
         "native_exception",
         true,
         {"setPointerModeEnabled/overlayInteraction/unexpected"}},
        {"click-through off refused",
         false,
         false,
         {{"setClickThrough", 1}},
         false,
         {"setClickThrough:off", "setClickThrough:on", sIR},
         "legacy_pointer_mode_failed",
         true,
         {}},
        {"compositor passthrough refused",
         true,
         true,
         {{"setClickThrough", 1}},
         false,
         {sIR, sIR, "setClickThrough:on", sIR, "setClickThrough:off", state},
         "compositor_passthrough_failed",
         true,
         {}},
        {"second regions refused with a compositor",
         true,
         true,
         {{sIR, 3}},
         false,
         {sIR, sIR, "setClickThrough:on", state, "setClickThrough:on", sIR, "setClickThrough:off",
          sIR, "setClickThrough:off", state},
         "native_regions_failed",
         true,
         {}},
        {"compositor passthrough off refused",
         true,
         false,
         {{"setClickThrough", 2}},
         false,
         {"setClickThrough:off", sIR, "setClickThrough:off", "setClickThrough:on", sIR, sIR,
          "setClickThrough:on", state},
         "compositor_passthrough_failed",
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerHarness h(c.withCompositor);
        ASSERT_EQ(h.regions(kToolbarRegions), true);
        // Disabling can only be tested from the enabled state, so that switch is made first and
        // must succeed.
        if (!c.enable) {
            ASSERT_EQ(h.switchPointerMode(true), true);
        }
        // Cleared after the preparation and before the failures are set, so the expected calls
        // cover only the switch under test.
        h.host.clearCalls();
        for (const Failure& failure : c.failures) {
            // With a compositor, the first setClickThrough of an enable is the compositor's. In a
            // disable the first is the window's and the second the compositor's, so the number
            // decides which reason code is expected.
            h.failNthCall(failure.method, failure.nth,
                          c.raise ? HostAnswer::malformed()
                                  : HostAnswer::failure("overlayCompositor", "unavailable",
                                                        "temporarilyUnavailable"));
        }

        EXPECT_EQ(h.switchPointerMode(c.enable), false);

        EXPECT_EQ(h.calls(), c.calls);
        // A failed switch leaves the mode as it was, even when the undo was refused.
        EXPECT_EQ(h.coordinator->pointerModeEnabled(), !c.enable);
        // Only the row whose undo is refused asks for a resync. In the others the earlier state is
        // confirmed and later requests go on as usual.
        EXPECT_EQ(h.coordinator->needsResync(), !c.rollbackConfirmed);
        const std::optional<DiagnosticEvent> event = h.transition();
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->severity(), DiagnosticSeverity::warning);
        EXPECT_EQ(event->properties().at("requestedEnabled"), c.enable);
        EXPECT_EQ(event->properties().at("accepted"), false);
        EXPECT_EQ(event->properties().at("reasonCode"), c.reasonCode);
        EXPECT_EQ(event->properties().at("rollbackConfirmed"), c.rollbackConfirmed);
        // A refusal shows only in the transition event. A raised error is recorded as a native
        // failure as well, under the operation that was asked for.
        EXPECT_EQ(h.nativeFailures(), c.nativeFailures);
    }
}

TEST(OverlayPointerInteractionCoordinatorTest, AfterAFailedUndoRegionsWaitForTheNextSwitch) {
    PointerHarness h(false);
    // The second region call ends the switch, and the second setClickThrough is the undo. Refusing
    // both leaves the coordinator in need of a resync.
    h.failNthCall("setInteractiveRegions", 2, HostAnswer::failure("x", "unavailable", "degraded"));
    h.failNthCall("setClickThrough", 2, HostAnswer::failure("x", "unavailable", "degraded"));
    ASSERT_EQ(h.switchPointerMode(true), false);
    ASSERT_TRUE(h.coordinator->needsResync());
    h.host.clearCalls();

    const Regions panel = {{0, 100, 400, 500}};
    // While a resync is due, new regions are stored but not sent, and the answer is false. Sending
    // them would build on a host state that nobody has confirmed.
    EXPECT_EQ(h.regions(panel, 2.0), false);
    EXPECT_TRUE(h.calls().empty());
    EXPECT_EQ(h.coordinator->regions(), panel);

    // The next switch makes up for it: its first region call already carries the stored panel with
    // its ratio, and success ends the need for a resync.
    EXPECT_EQ(h.switchPointerMode(true), true);
    EXPECT_FALSE(h.coordinator->needsResync());
    const auto sent = h.host.callsOf("setInteractiveRegions");
    ASSERT_FALSE(sent.empty());
    const toolkit::Map arguments = *sent.front().arguments.asMap();
    EXPECT_EQ(arguments.get("regions").asList()->size(), 1U);
    EXPECT_EQ(arguments.get("devicePixelRatio"), toolkit::Value(2.0));
    const std::optional<DiagnosticEvent> event = h.transition();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->severity(), DiagnosticSeverity::info);
    EXPECT_EQ(event->properties().at("interactiveRegionCount"), 1);
    EXPECT_EQ(event->properties().at("devicePixelRatio"), 2.0);
    // The reason and the rollback result belong to failed switches only, so an accepted one must
    // leave these properties out altogether.
    EXPECT_FALSE(event->properties().count("reasonCode") > 0);
    EXPECT_FALSE(event->properties().count("rollbackConfirmed") > 0);
}

TEST(OverlayPointerInteractionCoordinatorTest, RequestsReachTheHostInCallOrderBehindAHeldReply) {
    PointerHarness h(false);
    // Holds the reply to the first region call. The two later requests have to wait in the queue,
    // which leaves a single call on record.
    h.host.answer("setInteractiveRegions", HostAnswer::held());
    auto first = h.coordinator->setInteractiveRegions({{0, 0, 1, 1}}, 1.0);
    auto second = h.coordinator->setPointerModeEnabled(true);
    auto third = h.coordinator->setInteractiveRegions({{0, 0, 2, 2}, {5, 5, 6, 6}}, 1.0);
    h.executor.runUntilIdle();
    EXPECT_EQ(h.calls(), Strings{"setInteractiveRegions"});

    // The usual answer is restored before the release, so that the region calls of the queued
    // requests are not held as well.
    h.host.answer("setInteractiveRegions", h.usualAnswer("setInteractiveRegions"));
    h.host.releaseHeld("setInteractiveRegions", HostAnswer::success(true));

    EXPECT_EQ(testing::settle(h.executor, first), true);
    EXPECT_EQ(testing::settle(h.executor, second), true);
    EXPECT_EQ(testing::settle(h.executor, third), true);
    // The first call belongs to the first request, the next four to the switch, and the last to
    // the third request. Its two rectangles, checked below, show that the newest regions arrive
    // last.
    EXPECT_EQ(h.calls(),
              (Strings{"setInteractiveRegions", "setInteractiveRegions", "setClickThrough:on",
                       "setInteractiveRegions", "configureOverlay:on", "setInteractiveRegions"}));
    EXPECT_EQ(h.host.callsOf("setInteractiveRegions")
                  .back()
                  .arguments.asMap()
                  ->get("regions")
                  .asList()
                  ->size(),
              2U);
}

TEST(OverlayPointerInteractionCoordinatorTest, UnusableDevicePixelRatiosAreStoredAsOne) {
    // Zero, negative, not a number and infinite: the request still succeeds, and the replacement
    // value of 1.0 is both stored and sent to the host.
    for (double ratio : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        PointerHarness h(false);
        EXPECT_EQ(h.regions(kToolbarRegions, ratio), true);
        EXPECT_EQ(h.coordinator->devicePixelRatio(), 1.0);
        EXPECT_EQ(h.host.callsOf("setInteractiveRegions")
                      .back()
                      .arguments.asMap()
                      ->get("devicePixelRatio"),
                  toolkit::Value(1.0));
    }
}

TEST(OverlayPointerInteractionCoordinatorTest, ARegionRequestThatRaisesIsRecordedAndAnswersFalse) {
    PointerHarness h(true);
    // The compositor and the enabled mode are both needed here, since otherwise a region request
    // would never call setClickThrough and nothing could raise.
    ASSERT_EQ(h.switchPointerMode(true), true);
    // With pointer mode on, the compositor's passthrough follows the regions; make it raise.
    h.failNthCall("setClickThrough", 1, HostAnswer::malformed());

    EXPECT_EQ(h.regions(kToolbarRegions), false);
    EXPECT_EQ(h.nativeFailures(), Strings{"setInteractiveRegions/overlayInteraction/unexpected"});
    // The error ends with the request that met it: the same regions are accepted on the next try.
    EXPECT_EQ(h.regions(kToolbarRegions), true);
}

}  // namespace
}  // namespace corvane
