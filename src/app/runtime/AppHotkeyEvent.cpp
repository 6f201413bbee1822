/*
 * Translates hotkey events from the platform's types into the application's own, one enumerator at
 * a time. `fromPlatform` converts action and phase separately and keeps no state. The platform
 * header is included here, while the application's header only forward-declares the event, so
 * users of that header do not pull in the service.
 */
#include "app/runtime/AppHotkeyEvent.h"

#include "platform/HotkeyService.h"

namespace corvane {

namespace {

// Matched by name rather than by casting the number, so reordering either enumeration cannot
// silently change what a key does. A new action needs a case here.
AppHotkeyAction actionOf(HotkeyAction action) {
    switch (action) {
        case HotkeyAction::boardToggle:
            return AppHotkeyAction::boardToggle;
        case HotkeyAction::menuToggle:
            return AppHotkeyAction::menuToggle;
        case HotkeyAction::pointerToggle:
            return AppHotkeyAction::pointerToggle;
        case HotkeyAction::temporaryAnnotate:
            return AppHotkeyAction::temporaryAnnotate;
        case HotkeyAction::selectPen:
            return AppHotkeyAction::selectPen;
        case HotkeyAction::selectHighlighter:
            return AppHotkeyAction::selectHighlighter;
        case HotkeyAction::selectLine:
            return AppHotkeyAction::selectLine;
        case HotkeyAction::selectRectangle:
            return AppHotkeyAction::selectRectangle;
        case HotkeyAction::selectEllipse:
            return AppHotkeyAction::selectEllipse;
        case HotkeyAction::selectEraser:
            return AppHotkeyAction::selectEraser;
        case HotkeyAction::selectLaser:
            return AppHotkeyAction::selectLaser;
        case HotkeyAction::selectFadingInk:
            return AppHotkeyAction::selectFadingInk;
        case HotkeyAction::selectTransparentBoard:
            return AppHotkeyAction::selectTransparentBoard;
        case HotkeyAction::selectWhiteboard:
            return AppHotkeyAction::selectWhiteboard;
        case HotkeyAction::selectBlackboard:
            return AppHotkeyAction::selectBlackboard;
        case HotkeyAction::undo:
            return AppHotkeyAction::undo;
        case HotkeyAction::clear:
            return AppHotkeyAction::clear;
    }
    return AppHotkeyAction::boardToggle;  // unreachable: every action is listed
}

AppHotkeyPhase phaseOf(HotkeyPhase phase) {
    switch (phase) {
        case HotkeyPhase::down:
            return AppHotkeyPhase::down;
        case HotkeyPhase::up:
            return AppHotkeyPhase::up;
        case HotkeyPhase::cancelled:
            return AppHotkeyPhase::cancelled;
    }
    // Needed so that control cannot run off the end; a value forced in by a cast would be reported
    // as cancelled, not as a key press.
    return AppHotkeyPhase::cancelled;  // unreachable: every phase is listed
}

}  // namespace

AppHotkeyEvent AppHotkeyEvent::fromPlatform(const HotkeyEvent& event) {
    // The braces follow the field order, action then phase; the two enum classes do not convert to
    // each other, so swapping them fails to compile.
    return {actionOf(event.action), phaseOf(event.phase)};
}

}  // namespace corvane
