// The board page's commands: tools, brushes, colours, backgrounds, history, panels and exit, and
// how it follows what the interaction coordinator did with the host.
#include <algorithm>

#include "ui/BoardShellPage.h"
#include "ui/FloatingBoardToolbar.h"

namespace corvane {

namespace {

// True when the session holds at least one item that was drawn with the fading pen and is also a
// stroke. A fading-pen item that is not a stroke does not count, and an empty board gives false.
bool holdsFadingInk(const BoardSession& session) {
    return std::any_of(
        session.items().begin(), session.items().end(), [](const BoardItemPtr& item) {
            return item->tool() == ToolKind::fadingPen && item->asStroke() != nullptr;
        });
}

// The style a brush preset draws with: its own width, its opacity scaled by the global one.
std::shared_ptr<const ToolStyle> styleOfPreset(std::int64_t color, const BrushPreset& preset,
                                               std::optional<double> thickness,
                                               double globalOpacity) {
    return ToolStyle::fromBrushPreset(color, preset, thickness)
        ->copyWith({.opacity = preset.opacity() * globalOpacity});
}

}  // namespace

// Ends a gesture in both places that keep a trace of it, so that changing the tool or brush does
// not leave a commit preview behind.
void BoardShellPage::dropGesture() {
    pointer_.dropGesture();
    nativeInk_.clearCommitPreview();
}

void BoardShellPage::selectTool(ToolKind tool) {
    // Read before the session switches, because the highlighter's style below is applied only on
    // the change into that tool.
    const ToolKind previous = session()->currentTool();
    sessionController_.selectTool(tool);
    // Any tool but text closes the inline editor. handleHotkeyEvent lets hardly anything through
    // while the id is set, so it must not outlive the editor; the editor's region goes with it.
    if (tool != ToolKind::text) {
        editingTextAnnotationId_.reset();
        regions_.textEditor.reset();
    }
    // Choosing the highlighter while it is already active keeps the current style, including a
    // colour or thickness picked since.
    if (tool == ToolKind::highlighter && previous != ToolKind::highlighter) {
        // Without a "marker" preset the selected one is used. The fallback is evaluated even when
        // the marker exists, so a preset must be selected in both cases.
        const BrushPreset preset =
            brushPresets_.presetById("marker").value_or(*brushPresets_.selectedPreset());
        brushPresets_ = brushPresets_.select(preset.id());
        // The width is twice the preset's largest radius but at least 12: a radius of 4 gives 8
        // and is raised to 12, a radius of 10 gives 20.
        toolStyle_ = styleOfPreset(kHighlighterColor, preset,
                                   std::max(2.0 * preset.maxRadius(), 12.0), globalOpacity_);
    }
    dropGesture();
    settings_.noteDrawingDefaults(false);
    requestRebuild();
    pointer_.publishCursorVisual();
}

// The preset also decides the tool: a marker switches to the highlighter and its colour, any other
// kind to the pen with the current colour. An unknown id changes nothing.
void BoardShellPage::selectBrushPreset(const std::string& id) {
    const std::optional<BrushPreset> preset = brushPresets_.presetById(id);
    if (!preset) {
        return;
    }
    brushPresets_ = brushPresets_.select(id);
    const bool marker = preset->kind() == BrushKind::marker;
    sessionController_.selectTool(marker ? ToolKind::highlighter : ToolKind::pen);
    // No thickness is passed, so the preset's own width applies and not the minimum of 12 that
    // selectTool uses for the highlighter.
    toolStyle_ = styleOfPreset(marker ? kHighlighterColor : toolStyle_->argbColor(), *preset,
                               std::nullopt, globalOpacity_);
    dropGesture();
    settings_.noteDrawingDefaults(true);
    requestRebuild();
    pointer_.publishCursorVisual();
}

void BoardShellPage::selectColor(std::int64_t argb) {
    toolStyle_ = toolStyle_->copyWith({.argbColor = argb});
    settings_.noteDrawingDefaults(false);
    requestRebuild();
}

void BoardShellPage::selectThickness(double value) {
    toolStyle_ = toolStyle_->copyWith({.thickness = value});
    settings_.noteDrawingDefaults(true);
    requestRebuild();
}

void BoardShellPage::selectBackground(BoardBackgroundMode mode) {
    sessionController_.selectBackground(mode);
    settings_.noteDrawingDefaults(false);
    requestRebuild();
}

void BoardShellPage::resetNumberedMarkerSequence() {
    annotationActions_.resetMarkerSequence();
}

// The session steps back first, then the input state that belonged to the old board is cleared.
// The fading-ink check comes last because it must look at the restored items.
void BoardShellPage::undo() {
    sessionController_.undo();
    clearTransientInputState();
    requestRebuild();
    expireRestoredFadingInk();
}

// Keeps the same order as undo: the items brought back must be in the session before the
// fading-ink check looks for them.
void BoardShellPage::redo() {
    sessionController_.redo();
    clearTransientInputState();
    requestRebuild();
    expireRestoredFadingInk();
}

void BoardShellPage::expireRestoredFadingInk() {
    // Undo, redo and a loaded board can bring back fading ink whose time is up; only a tick
    // removes it.
    if (holdsFadingInk(*session())) {
        ensureEffectTimer();
    }
}

// The items go first, then the input state that could refer to them. The refresh at the end is
// asked for with or without a native layer.
void BoardShellPage::clearBoard() {
    sessionController_.clear();
    clearTransientInputState();
    requestRebuild();
    // Only a host with native ink has a layer that may still show the old strokes.
    if (bootstrap_->nativeCompositorInk) {
        nativeInk_.deactivatePainting(true);
    }
    nativeInk_.forceRefresh();
}

// The popup capture is released and the interactive regions are published before the coordinator
// starts to switch. The future returned is the coordinator's own.
toolkit::Future<void> BoardShellPage::togglePointerMode() {
    deactivatePopupMenuCapture();
    publishInteractiveRegions(true);
    return interaction_->togglePointerMode();
}

// Does nothing while the board is not visible, so the menu keeps its state until the board is
// back. Hiding the menu also closes the surfaces that belong to it.
void BoardShellPage::toggleMenuVisibility() {
    if (session()->visibility() != BoardVisibility::visible) {
        return;
    }
    menuVisible_ = !menuVisible_;
    if (!menuVisible_) {
        closeMenuSurfaces();
    }
    requestRebuild();
    scheduleInteractiveRegionUpdate();
}

// Closes the settings panel if it is shown and opens it otherwise. Since one field holds the
// docked panel, opening it from the display panel replaces that panel. Unlike onDisplaySelected,
// this asks for a rollback if the change is rejected.
void BoardShellPage::toggleSettingsPanel() {
    setDockedPanel(
        panel_.shown == DockedPanel::settings ? std::nullopt : std::optional(DockedPanel::settings),
        true);
    requestRebuild();
    scheduleInteractiveRegionUpdate();
}

void BoardShellPage::toggleDisplayPanel() {
    setDockedPanel(
        panel_.shown == DockedPanel::displays ? std::nullopt : std::optional(DockedPanel::displays),
        true);
    requestRebuild();
    scheduleInteractiveRegionUpdate();
}

// The revision goes up even if the same panel is set again. layoutFloatingViews compares it with
// the revision its view was built for, so a view from revision 4 is thrown away and rebuilt at 5.
void BoardShellPage::setDockedPanel(std::optional<DockedPanel> panel, bool rollbackOnRejection) {
    panel_.shown = panel;
    ++panel_.revision;
    panel_.rollbackOnRejection = rollbackOnRejection;
    // The panel's reporter measures again under the new revision.
    regions_.displayPanel.reset();
    regions_.settingsPanel.reset();
}

// The exit hook is optional; without one the request has no effect.
void BoardShellPage::requestExit() {
    if (bootstrap_->requestApplicationExit) {
        bootstrap_->requestApplicationExit();
    }
}

// Maps each notice to the state it makes stale. A notice that arrives when the page is no longer
// mounted is ignored.
void BoardShellPage::handleInteractionUpdate(BoardInteractionUpdate update) {
    if (!mounted()) {
        return;
    }
    // Taken from the session as it stands now; the two cases that use it clean up differently for
    // a shown and a hidden board.
    const bool visible = session()->visibility() == BoardVisibility::visible;
    switch (update) {
        case BoardInteractionUpdate::pointerStarting:
            dropGesture();
            requestRebuild();
            pointer_.publishCursorVisual();
            return;
        case BoardInteractionUpdate::pointerEntered:
            pointer_.markCursorOutside();
            requestRebuild();
            pointer_.publishCursorVisual();
            return;
        case BoardInteractionUpdate::pointerFinished:
            requestRebuild();
            pointer_.publishCursorVisual();
            return;
        case BoardInteractionUpdate::visibilityChanged:
            if (visible) {
                clearTransientInputState();
            } else {
                prepareHiddenOverlayState();
            }
            requestRebuild();
            publishInteractiveRegions(true);
            return;
        case BoardInteractionUpdate::temporaryAnnotationChanged: {
            // Taken out before the cleanup, so that nothing below can drop the events held back
            // while the hold was starting.
            const std::vector<std::function<void()>> replay = pointer_.takeDeferredEvents();
            if (visible) {
                clearTransientInputState();
            } else {
                prepareHiddenOverlayState();
            }
            requestRebuild();
            const BoardSession& now = *session();
            // The held events are replayed only if temporary annotation really is on and the board
            // is available and visible. Otherwise they are discarded with the local list, as
            // happens when this notice reports the end of a hold.
            if (now.interactionMode() == InteractionMode::temporaryAnnotating &&
                now.availability() == AvailabilityState::normal &&
                now.visibility() == BoardVisibility::visible) {
                for (const auto& handler : replay) {
                    handler();
                }
            }
            return;
        }
        // A suspended board must not replay input later, so the events held back are dropped here.
        case BoardInteractionUpdate::suspended:
            pointer_.dropDeferredEvents();
            requestRebuild();
            return;
        case BoardInteractionUpdate::refreshNativeInk:
            nativeInk_.forceRefresh();
            return;
    }
}

}  // namespace corvane
