/*
 * Translates hotkey actions and phases into their channel words through two constant tables.
 * Actions can also be looked up by word, while phases are only turned into words.
 */
#include "platform/HotkeyService.h"

#include "platform/WordTable.h"

namespace corvane {
namespace {

// The strings are the channel's words, so renaming an enumerator must leave its string unchanged.
// A new action needs a row here, a larger table size and an entry in kAllHotkeyActions.
constexpr WordTable<HotkeyAction, 17> kActions({{
    {HotkeyAction::boardToggle, "boardToggle"},
    {HotkeyAction::menuToggle, "menuToggle"},
    {HotkeyAction::pointerToggle, "pointerToggle"},
    {HotkeyAction::temporaryAnnotate, "temporaryAnnotate"},
    {HotkeyAction::selectPen, "selectPen"},
    {HotkeyAction::selectHighlighter, "selectHighlighter"},
    {HotkeyAction::selectLine, "selectLine"},
    {HotkeyAction::selectRectangle, "selectRectangle"},
    {HotkeyAction::selectEllipse, "selectEllipse"},
    {HotkeyAction::selectEraser, "selectEraser"},
    {HotkeyAction::selectLaser, "selectLaser"},
    {HotkeyAction::selectFadingInk, "selectFadingInk"},
    {HotkeyAction::selectTransparentBoard, "selectTransparentBoard"},
    {HotkeyAction::selectWhiteboard, "selectWhiteboard"},
    {HotkeyAction::selectBlackboard, "selectBlackboard"},
    {HotkeyAction::undo, "undo"},
    {HotkeyAction::clear, "clear"},
}});

constexpr WordTable<HotkeyPhase, 3> kPhases({{
    {HotkeyPhase::down, "down"},
    {HotkeyPhase::up, "up"},
    {HotkeyPhase::cancelled, "cancelled"},
}});

}  // namespace

std::string_view hotkeyActionName(HotkeyAction action) {
    return kActions.name(action);
}

// The result is optional because the word may name no action; callers must handle that case.
std::optional<HotkeyAction> hotkeyActionFromName(std::string_view name) {
    return kActions.find(name);
}

std::string_view hotkeyPhaseName(HotkeyPhase phase) {
    return kPhases.name(phase);
}

}  // namespace corvane
