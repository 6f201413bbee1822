/*
 * Checks the transitions between visibility, interaction mode and availability as pure functions
 * from one session to another. A table pairs a starting session with a transition and the four
 * state values it must produce, and one loop runs every row. Separate tests cover what the table
 * does not show: a start followed by a finish, the refusal to annotate outside normal
 * availability, and the promise that items, history, background and tool stay as they were.
 */
#include "board/BoardStateTransitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "board/BoardCommand.h"
#include "board/TestItems.h"

namespace corvane {
namespace {

using T = BoardStateTransitions;

// Sets the state fields directly instead of going through transitions, so a case can start from
// combinations such as a hidden board that is already annotating. Leaving out the return mode
// keeps the empty one of a new board.
BoardSessionPtr sessionIn(BoardVisibility visibility, InteractionMode mode,
                          AvailabilityState availability,
                          std::optional<InteractionMode> returnMode = std::nullopt) {
    return BoardSession::newBoard()->copyWith({.visibility = visibility,
                                               .interactionMode = mode,
                                               .availability = availability,
                                               .temporaryReturnMode = returnMode});
}

struct Expected {
    BoardVisibility visibility;
    InteractionMode mode;
    AvailabilityState availability;
    std::optional<InteractionMode> returnMode;
};

// Uses non-fatal checks so that one failing row reports every field that differs. An expected
// nullopt matches only an empty return mode, not a stored idle.
void expectState(const BoardSessionPtr& session, const Expected& expected) {
    EXPECT_EQ(session->visibility(), expected.visibility);
    EXPECT_EQ(session->interactionMode(), expected.mode);
    EXPECT_EQ(session->availability(), expected.availability);
    EXPECT_EQ(session->temporaryReturnMode(), expected.returnMode);
}

constexpr auto kVisible = BoardVisibility::visible;
constexpr auto kHidden = BoardVisibility::hidden;
constexpr auto kIdle = InteractionMode::idle;
constexpr auto kPointer = InteractionMode::pointer;
constexpr auto kAnnotating = InteractionMode::temporaryAnnotating;
constexpr auto kNormal = AvailabilityState::normal;
constexpr auto kBlocked = AvailabilityState::permissionBlocked;
constexpr auto kNoHotkey = AvailabilityState::hotkeyUnavailable;
constexpr auto kSuspended = AvailabilityState::suspended;

TEST(BoardStateTransitionsTest, TransitionsFollowTheStateTable) {
    struct Case {
        const char* name;
        BoardSessionPtr from;
        // One signature for all rows, so static functions and lambdas that carry extra arguments
        // can sit in the same table.
        std::function<BoardSessionPtr(const BoardSessionPtr&)> transition;
        Expected expected;
    };
    // Binds the state from before the failed interaction, turning a two-argument call into the
    // one-argument form the table needs. Its availability is always normal, so any other
    // availability in an expected result comes from the current session or from the failure
    // itself.
    const auto previous = [](BoardVisibility v, InteractionMode m) {
        return [v, m](const BoardSessionPtr& s) {
            return T::restoreAfterFailedInteraction(s, BoardState(v, m, kNormal));
        };
    };
    // Some rows pin down less obvious rules. Starting to annotate while already annotating
    // replaces a remembered pointer with idle, since only pointer mode is remembered as such. A
    // failure turns normal availability into suspended but keeps a blocked permission or missing
    // hotkeys, so the more specific cause is not lost. If the earlier mode was annotating, the
    // failure falls back to idle instead of resuming it. Recovery is the one transition here that
    // turns a blocked board normal.
    const Case cases[] = {
        {"show clears the return mode",
         sessionIn(kHidden, kAnnotating, kBlocked, kPointer),
         T::show,
         {kVisible, kIdle, kBlocked, std::nullopt}},
        {"hide",
         sessionIn(kVisible, kPointer, kNormal),
         T::hide,
         {kHidden, kIdle, kNormal, std::nullopt}},
        {"pointer mode while normal",
         sessionIn(kHidden, kIdle, kNormal),
         T::enterPointerMode,
         {kVisible, kPointer, kNormal, std::nullopt}},
        {"pointer mode without hotkeys stays idle",
         sessionIn(kVisible, kIdle, kNoHotkey),
         T::enterPointerMode,
         {kVisible, kIdle, kNoHotkey, std::nullopt}},
        {"annotating a hidden board shows it",
         sessionIn(kHidden, kIdle, kNormal),
         T::startTemporaryAnnotating,
         {kVisible, kAnnotating, kNormal, kIdle}},
        {"annotating from pointer mode remembers pointer",
         sessionIn(kVisible, kPointer, kNormal),
         T::startTemporaryAnnotating,
         {kVisible, kAnnotating, kNormal, kPointer}},
        {"annotating again remembers idle",
         sessionIn(kVisible, kAnnotating, kNormal, kPointer),
         T::startTemporaryAnnotating,
         {kVisible, kAnnotating, kNormal, kIdle}},
        {"finishing returns to the remembered mode",
         sessionIn(kVisible, kAnnotating, kNormal, kPointer),
         T::finishTemporaryAnnotating,
         {kVisible, kPointer, kNormal, std::nullopt}},
        {"finishing without a remembered mode is idle",
         sessionIn(kHidden, kPointer, kNormal),
         T::finishTemporaryAnnotating,
         {kVisible, kIdle, kNormal, std::nullopt}},
        {"recovery makes a blocked board normal",
         sessionIn(kHidden, kPointer, kBlocked, kIdle),
         T::recoverToVisibleIdle,
         {kVisible, kIdle, kNormal, std::nullopt}},
        {"failure from annotating restores idle and suspends",
         sessionIn(kVisible, kPointer, kNormal, kIdle),
         previous(kVisible, kAnnotating),
         {kVisible, kIdle, kSuspended, std::nullopt}},
        {"failure restores a hidden board",
         sessionIn(kVisible, kIdle, kNormal),
         previous(kHidden, kIdle),
         {kHidden, kIdle, kSuspended, std::nullopt}},
        {"failure restores pointer mode",
         sessionIn(kVisible, kIdle, kSuspended),
         previous(kVisible, kPointer),
         {kVisible, kPointer, kSuspended, std::nullopt}},
        {"failure keeps a blocked permission",
         sessionIn(kVisible, kIdle, kBlocked),
         previous(kVisible, kIdle),
         {kVisible, kIdle, kBlocked, std::nullopt}},
        {"failure keeps missing hotkeys",
         sessionIn(kVisible, kIdle, kNoHotkey),
         previous(kVisible, kIdle),
         {kVisible, kIdle, kNoHotkey, std::nullopt}},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure, since all rows fail at the same source line
        // otherwise.
        SCOPED_TRACE(c.name);
        expectState(c.transition(c.from), c.expected);
    }
}

TEST(BoardStateTransitionsTest, AnnotatingThenFinishingAHiddenBoardLeavesItVisibleAndIdle) {
    // Only the interaction mode is remembered when annotating starts, not the visibility, so
    // finishing does not hide the board again.
    const BoardSessionPtr finished = T::finishTemporaryAnnotating(
        T::startTemporaryAnnotating(sessionIn(kHidden, kIdle, kNormal)));
    expectState(finished, {kVisible, kIdle, kNormal, std::nullopt});
}

TEST(BoardStateTransitionsTest, AnnotatingOutsideNormalAvailabilityReturnsTheSameSession) {
    for (const AvailabilityState availability : {kBlocked, kNoHotkey, kSuspended}) {
        // Hidden and pointer are both values that a successful start would change, so a partly
        // applied transition could not pass as a no-op.
        const BoardSessionPtr session = sessionIn(kHidden, kPointer, availability);
        EXPECT_EQ(T::startTemporaryAnnotating(session), session);
    }
}

TEST(BoardStateTransitionsTest, NoTransitionTouchesContentHistoryBackgroundOrTool) {
    // The command gives the session an item and an undo snapshot, and the copy sets a background
    // and tool other than the defaults. With an untouched new board, a transition that reset these
    // fields would go unnoticed.
    const BoardSessionPtr session =
        AddNumberedMarkerCommand(testing::makeMarker({1, 1}, 4))
            .apply(BoardSession::newBoard())
            ->copyWith({.backgroundMode = BoardBackgroundMode::blackboard,
                        .currentTool = ToolKind::eraser});
    const std::function<BoardSessionPtr(const BoardSessionPtr&)> transitions[] = {
        T::show,
        T::hide,
        T::enterPointerMode,
        T::startTemporaryAnnotating,
        T::finishTemporaryAnnotating,
        T::recoverToVisibleIdle,
        [](const BoardSessionPtr& s) {
            // The earlier state differs from the session in both visibility and mode, so this
            // transition really has something to restore while the content must stay put.
            return T::restoreAfterFailedInteraction(s, BoardState(kHidden, kPointer, kNormal));
        },
    };
    for (const auto& transition : transitions) {
        const BoardSessionPtr after = transition(session);
        EXPECT_EQ(after->itemList(), session->itemList());
        // Asks for the same stack and not merely equal contents: a state change has no reason to
        // copy the history.
        EXPECT_TRUE(after->undoSnapshots().isSameStack(session->undoSnapshots()));
        EXPECT_TRUE(after->redoSnapshots().isSameStack(session->redoSnapshots()));
        EXPECT_EQ(after->backgroundMode(), BoardBackgroundMode::blackboard);
        EXPECT_EQ(after->currentTool(), ToolKind::eraser);
    }
}

}  // namespace
}  // namespace corvane
