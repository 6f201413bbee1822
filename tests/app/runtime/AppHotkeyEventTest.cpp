/*
 * Checks the translation of platform hotkey events into the app's own events, going through the
 * full action list once for the actions and once for the three phases.
 */
#include "app/runtime/AppHotkeyEvent.h"

#include <gtest/gtest.h>

#include "platform/HotkeyService.h"

namespace corvane {
namespace {

TEST(AppHotkeyEventTest, EveryActionMapsToTheOneInTheSamePlace) {
    for (std::size_t index = 0; index < kAllHotkeyActions.size(); ++index) {
        const HotkeyAction action = kAllHotkeyActions[index];
        // The cast relies on the app's enumerators being numbered in the order of
        // kAllHotkeyActions; inserting an action in one place alone shifts those after it.
        EXPECT_EQ(AppHotkeyEvent::fromPlatform({action, HotkeyPhase::down}),
                  (AppHotkeyEvent{static_cast<AppHotkeyAction>(index), AppHotkeyPhase::down}))
            << hotkeyActionName(action);
    }
    // Comparing by position can't notice enumerators that swapped names, so two pairs are also
    // checked by name.
    EXPECT_EQ(
        AppHotkeyEvent::fromPlatform({HotkeyAction::selectFadingInk, HotkeyPhase::down}).action,
        AppHotkeyAction::selectFadingInk);
    EXPECT_EQ(AppHotkeyEvent::fromPlatform({HotkeyAction::clear, HotkeyPhase::down}).action,
              AppHotkeyAction::clear);
}

TEST(AppHotkeyEventTest, PhasesKeepTheirMeaningWhateverTheAction) {
    for (const HotkeyAction action : kAllHotkeyActions) {
        EXPECT_EQ(AppHotkeyEvent::fromPlatform({action, HotkeyPhase::cancelled}).phase,
                  AppHotkeyPhase::cancelled);
        EXPECT_EQ(AppHotkeyEvent::fromPlatform({action, HotkeyPhase::up}).phase,
                  AppHotkeyPhase::up);
        EXPECT_EQ(AppHotkeyEvent::fromPlatform({action, HotkeyPhase::down}).phase,
                  AppHotkeyPhase::down);
    }
}

}  // namespace
}  // namespace corvane
