// The interaction coordinator wired as the page and the bootstrap wire it: window visibility
// through the runtime adapter, click-through through the pointer coordinator, both over the real
// link to the fake host. What reaches the host, in order, for the interactions that matter most.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controllers/BoardInteractionCoordinator.h"
#include "app/controllers/HostFixture.h"
#include "app/controllers/OverlayPointerInteractionCoordinator.h"
#include "app/controllers/RuntimeOverlayAdapter.h"

namespace corvane {
namespace {

using testing::HostAnswer;
using Strings = std::vector<std::string>;

// The fixture base supplies the fake host, its services, the executor and the logger, and is built
// before the members here. The board comes last among them because its callbacks use the pointer
// coordinator and the session, so it has to be destroyed first.
struct Stack : testing::HostFixture {
    // The board is created in the body, once the pointer coordinator that its callbacks call into
    // exists.
    explicit Stack(BoardSessionPtr start) : session(std::move(start)) {
        board = std::make_unique<BoardInteractionCoordinator>(
            BoardInteractionCoordinator::Collaborators{
                .logger = logger,
                .sessionController = &session,
                .setBoardVisible =
                    [this](bool visible) {
                        // Remembered before the window call and whatever the host answers. A
                        // refused hide therefore leaves false here until the rollback calls this
                        // callback again with true.
                        pointer.rememberBoardVisible(visible);
                        return RuntimeOverlayAdapter::setBoardVisible(overlayWindow, visible,
                                                                      nullptr);
                    },
                .setPointerModeEnabled =
                    [this](bool enabled) { return pointer.setPointerModeEnabled(enabled); },
                .ensureDisplayReady =
                    [this] { return toolkit::Future<bool>::ready(true, executor); },
                .onUpdate = [](BoardInteractionUpdate) {}});
    }

    // Adds operation/service/code to failures and leaves other events, such as
    // "pointer_mode.transition", as bare names, so one list shows how the two interleave.
    Strings eventNames() const {
        Strings names;
        for (const DiagnosticEvent& event : events()) {
            std::string name = event.name();
            if (name == "native.failure") {
                name += " " + event.properties().at("operation").get<std::string>() + "/" +
                        event.properties().at("service").get<std::string>() + "/" +
                        event.properties().at("code").get<std::string>();
            }
            names.push_back(name);
        }
        return names;
    }

    BoardSessionController session;
    // Borrows the fixture's services by address, and sends region updates through the same runtime
    // adapter as the window calls.
    OverlayPointerInteractionCoordinator pointer{
        {.pointerModeService = &pointerMode,
         .overlayWindow = &overlayWindow,
         .compositor = nullptr,
         .setNativeRegions =
             [this](const auto& regions, double ratio) {
                 return RuntimeOverlayAdapter::setNativeInteractiveRegions(interaction, regions,
                                                                           ratio);
             },
         .logger = logger}};
    std::unique_ptr<BoardInteractionCoordinator> board;
};

// Logged without an on or off suffix, unlike the other host calls in these tests.
const std::string kRegions = "setInteractiveRegions";

TEST(BoardInteractionOverHostTest, HoldWhileHiddenShowsTakesClicksAndHidesAgain) {
    Stack s(BoardSession::newBoard()->copyWith({.visibility = BoardVisibility::hidden}));
    s.board->startTemporaryAnnotating();
    s.executor.runUntilIdle();
    EXPECT_EQ(s.session.session()->interactionMode(), InteractionMode::temporaryAnnotating);
    // The first call shows the window, and the other two come from switching click-through off,
    // which configures the overlay once more.
    EXPECT_EQ(s.calls(),
              (Strings{"configureOverlay:on", "setClickThrough:off", "configureOverlay:on"}));
    // Clears the log so that the next comparison covers the release of the hold alone.
    s.host.clearCalls();

    s.board->finishTemporaryAnnotating();
    s.executor.runUntilIdle();
    EXPECT_EQ(s.session.session()->visibility(), BoardVisibility::hidden);
    // Hiding comes first, then the switch to click-through with a region update on each side. The
    // closing configureOverlay is off, in line with the visibility remembered just before.
    EXPECT_EQ(s.calls(), (Strings{"configureOverlay:off", kRegions, "setClickThrough:on", kRegions,
                                  "configureOverlay:off"}));
    // Click-through stays enabled although the board's mode is idle, because a hidden board does
    // not take clicks.
    EXPECT_TRUE(s.pointer.pointerModeEnabled());
}

TEST(BoardInteractionOverHostTest, ARefusedHideSuspendsAndLeavesTheWindowShownAndClickThrough) {
    Stack s(BoardSession::newBoard());
    // The count starts at 1, so this fails the hide itself; the later configureOverlay calls of
    // the rollback succeed.
    s.failNthCall("configureOverlay", 1,
                  HostAnswer::failure("overlayWindow", "unavailable", "temporarilyUnavailable"));

    s.board->toggleVisibility();
    s.executor.runUntilIdle();

    EXPECT_EQ(s.session.session()->visibility(), BoardVisibility::visible);
    EXPECT_EQ(s.session.session()->availability(), AvailabilityState::suspended);
    // The first five calls are the attempted hide with its click-through switch. The last five
    // repeat that sequence with the overlay on, which is the rollback to the visible board.
    EXPECT_EQ(s.calls(), (Strings{"configureOverlay:off", kRegions, "setClickThrough:on", kRegions,
                                  "configureOverlay:off", "configureOverlay:on", kRegions,
                                  "setClickThrough:on", kRegions, "configureOverlay:on"}));
    // Each failure is followed by the transition of the click-through switch that comes next,
    // first for the hide and then for the rollback.
    EXPECT_EQ(
        s.eventNames(),
        (Strings{"native.failure setBoardVisible/overlayWindow/rejected", "pointer_mode.transition",
                 "native.failure toggleVisibility/overlayInteraction/rejected",
                 "pointer_mode.transition"}));
}

// A reply that cannot be read must not leave click-through half switched: the pointer coordinator
// turns it off again and the board is suspended.
TEST(BoardInteractionOverHostTest, AClickThroughSwitchThatRaisesIsUndoneAndSuspends) {
    Stack s(BoardSession::newBoard());
    s.failNthCall("setClickThrough", 1, HostAnswer::malformed());

    s.board->togglePointerMode();
    s.executor.runUntilIdle();

    EXPECT_EQ(s.session.session()->interactionMode(), InteractionMode::idle);
    EXPECT_EQ(s.session.session()->availability(), AvailabilityState::suspended);
    // The list ends with the undo. No configureOverlay follows, unlike after a switch that
    // succeeds.
    EXPECT_EQ(s.calls(), (Strings{kRegions, "setClickThrough:on", "setClickThrough:off"}));
    // One fault is reported at two levels: the pointer coordinator logs it as unexpected, and the
    // board then sees its answer as a refusal and logs rejected.
    EXPECT_EQ(s.eventNames(),
              (Strings{"native.failure setPointerModeEnabled/overlayInteraction/unexpected",
                       "pointer_mode.transition",
                       "native.failure setPointerModeEnabled/pointerMode/rejected"}));
    EXPECT_FALSE(s.board->pointerRequestPending());

    // The next toggle recovers from suspended and enters pointer mode.
    s.host.clearCalls();
    s.board->togglePointerMode();
    s.executor.runUntilIdle();
    EXPECT_EQ(s.session.session()->interactionMode(), InteractionMode::pointer);
    EXPECT_EQ(s.session.session()->availability(), AvailabilityState::normal);
    // Recovery shows the window before switching click-through. The display check before that
    // leaves no entry, because this stack answers it with a ready true and no host call.
    EXPECT_EQ(s.calls(), (Strings{"configureOverlay:on", kRegions, "setClickThrough:on", kRegions,
                                  "configureOverlay:on"}));
}

TEST(BoardInteractionOverHostTest, NothingReachesTheHostAfterDisposeWhileAReplyIsHeld) {
    Stack s(BoardSession::newBoard());
    // Keeps the hide waiting, so that dispose happens while the reply is still outstanding.
    s.host.answer("configureOverlay", HostAnswer::held());
    s.board->toggleVisibility();
    s.executor.runUntilIdle();
    s.board->dispose();

    // The late reply is a failure on purpose: a live coordinator would answer it with a logged
    // failure and a rollback, so silence shows that dispose took effect.
    s.host.releaseHeld("configureOverlay",
                       HostAnswer::failure("overlayWindow", "unavailable", "degraded"));
    s.executor.runUntilIdle();

    // Just the hide sent before dispose; neither its click-through switch nor a rollback follows.
    EXPECT_EQ(s.calls(), Strings{"configureOverlay:off"});
    EXPECT_TRUE(s.eventNames().empty());
}

}  // namespace
}  // namespace corvane
