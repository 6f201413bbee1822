// The board page's global hotkeys and the hold key.
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/BoardShellPage.h"

namespace corvane {

namespace {

// The tool a tool hotkey selects, or none for the other actions.
std::optional<ToolKind> toolOfAction(AppHotkeyAction action) {
    switch (action) {
        case AppHotkeyAction::selectPen:
            return ToolKind::pen;
        case AppHotkeyAction::selectHighlighter:
            return ToolKind::highlighter;
        case AppHotkeyAction::selectLine:
            return ToolKind::line;
        case AppHotkeyAction::selectRectangle:
            return ToolKind::rectangle;
        case AppHotkeyAction::selectEllipse:
            return ToolKind::ellipse;
        case AppHotkeyAction::selectEraser:
            return ToolKind::eraser;
        case AppHotkeyAction::selectLaser:
            return ToolKind::laser;
        case AppHotkeyAction::selectFadingInk:
            return ToolKind::fadingPen;
        default:
            return std::nullopt;
    }
}

std::optional<BoardBackgroundMode> backgroundOfAction(AppHotkeyAction action) {
    switch (action) {
        case AppHotkeyAction::selectTransparentBoard:
            return BoardBackgroundMode::transparent;
        case AppHotkeyAction::selectWhiteboard:
            return BoardBackgroundMode::whiteboard;
        case AppHotkeyAction::selectBlackboard:
            return BoardBackgroundMode::blackboard;
        default:
            return std::nullopt;
    }
}

}  // namespace

bool BoardShellPage::hasActiveEditableTextFocus() const {
    // Keys typed into another application's field are none of the board's business.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
        return false;
    }
    for (const QWidget* focus = QApplication::focusWidget(); focus != nullptr;
         focus = focus->parentWidget()) {
        if (const auto* line = qobject_cast<const QLineEdit*>(focus)) {
            return !line->isReadOnly();
        }
        if (const auto* text = qobject_cast<const QTextEdit*>(focus)) {
            return !text->isReadOnly();
        }
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus)) {
            return !plain->isReadOnly();
        }
    }
    return false;
}

void BoardShellPage::handleHotkeyEvent(const AppHotkeyEvent& event) {
    if (!mounted()) {
        return;
    }
    const bool hold = event.action == AppHotkeyAction::temporaryAnnotate;
    // With the inline editor open only the end of a hold gets through.
    if (editingTextAnnotationId_ && !(hold && event.phase != AppHotkeyPhase::down)) {
        return;
    }
    if (hold) {
        switch (event.phase) {
            case AppHotkeyPhase::down:
                if (!hasActiveEditableTextFocus()) {
                    startTemporaryAnnotatingFromHotkey();
                }
                return;
            case AppHotkeyPhase::up:
                finishTemporaryAnnotatingFromHotkey();
                return;
            case AppHotkeyPhase::cancelled:
                cancelTemporaryAnnotatingFromHotkey();
                return;
        }
        return;
    }
    // The product hotkeys fire on the key going down only.
    if (event.phase != AppHotkeyPhase::down) {
        return;
    }
    if (const auto tool = toolOfAction(event.action)) {
        selectTool(*tool);
        return;
    }
    if (const auto background = backgroundOfAction(event.action)) {
        selectBackground(*background);
        return;
    }
    switch (event.action) {
        case AppHotkeyAction::boardToggle:
            interaction_->toggleVisibility();
            return;
        case AppHotkeyAction::menuToggle:
            toggleMenuVisibility();
            return;
        case AppHotkeyAction::pointerToggle:
            togglePointerMode();
            return;
        case AppHotkeyAction::undo:
            undo();
            return;
        case AppHotkeyAction::clear:
            clearBoard();
            return;
        default:
            return;
    }
}

void BoardShellPage::startTemporaryAnnotatingFromHotkey() {
    interaction_->startTemporaryAnnotating().whenComplete(
        [watch = life_.watch()](const toolkit::Outcome<void>&) {
            auto* const page = watch.get();
            // A start that failed or was superseded drops the events it held back.
            if (page && !page->interaction_->temporaryAnnotationPending()) {
                page->pointer_.dropDeferredEvents();
            }
        });
}

void BoardShellPage::finishTemporaryAnnotatingFromHotkey() {
    // Letting go of the key keeps the stroke being drawn.
    if (session()->interactionMode() == InteractionMode::temporaryAnnotating &&
        pointer_.activePointer()) {
        const bool fading = pointer_.commitDraft();
        requestRebuild();
        if (fading) {
            ensureEffectTimer();
        }
    }
    interaction_->finishTemporaryAnnotating();
}

void BoardShellPage::cancelTemporaryAnnotatingFromHotkey() {
    if (!mounted()) {
        return;
    }
    // An interrupted hold drops the stroke being drawn: the coordinator's notice clears it.
    interaction_->finishTemporaryAnnotating();
}

}  // namespace corvane
