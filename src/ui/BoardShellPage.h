#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include "app/controllers/BoardAnnotationActions.h"
#include "app/controllers/BoardEffectsController.h"
#include "app/controllers/BoardInteractionCoordinator.h"
#include "app/controllers/BoardSessionController.h"
#include "app/controllers/DrawingDraftController.h"
#include "app/controllers/NativeInkSampleFilter.h"
#include "app/preferences/DrawingPreferencesPatch.h"
#include "app/runtime/AppBootstrap.h"
#include "board/BoardSession.h"
#include "settings/HotkeyBindingParser.h"
#include "settings/HotkeySettings.h"
#include "time/Instant.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Lifeline.h"
#include "toolkit/async/Stream.h"
#include "toolkit/async/Timer.h"
#include "tools/BrushPresetCatalog.h"
#include "tools/ToolStyle.h"
#include "ui/BoardDisplays.h"
#include "ui/BoardFiles.h"
#include "ui/BoardNativeInk.h"
#include "ui/BoardPointerEvent.h"
#include "ui/BoardPointerInput.h"
#include "ui/BoardSettingsActions.h"
#include "ui/DockedPanel.h"
#include "ui/FrameScheduler.h"
#include "ui/InlineTextAnnotationEditor.h"
#include "ui/InteractiveRegionPublisher.h"
#include "ui/ReportedRegions.h"
#include "ui/SessionWithoutAnnotation.h"
#include "ui/SettingsPanelBoard.h"

class QWindow;

namespace corvane {

class BoardDrawingCursor;
class BoardInputLayer;
class FloatingBoardToolbar;
class InteractiveRegionReporter;
class PresentationEffectsOverlay;
class RecordingHud;
class TransientMessageBar;

// Where the floating toolbar stands, in the overlay window's logical pixels: whether it was
// placed on the current display yet, and the offset of the pointer that drags it.
struct ToolbarPlacement {
    bool initialized = false;
    QPointF position{0.0, 0.0};
    bool dragging = false;
    std::optional<QPointF> grabOffset;
};

// The application's only page and its main loop: it owns the board session and every controller
// the board is driven by, listens to the host's streams, and shows a stack of layers over the
// whole overlay window, bottom to top: the board (input and surface), the presentation effects,
// the drawn cursor, the recording badge, the inline text editor, the toolbar and the docked
// panel. Every change of its state asks for one frame, which brings all layers up to date;
// asynchronous answers that arrive after the page is gone, or that a newer request has
// overtaken, change nothing.
class BoardShellPage final : public QWidget, private SettingsPanelBoard {
  public:
    static constexpr const char* kObjectName = "board-shell";
    static constexpr const char* kHiddenLayerName = "board-hidden-layer";
    static constexpr std::int64_t kHighlighterColor = 0xFFFFD84D;
    static constexpr auto kEffectTickInterval = std::chrono::milliseconds(100);
    static constexpr Duration kLatencyEventSpacing = std::chrono::milliseconds(250);
    static constexpr const char* kTextFocusUnavailable = "Text input focus is unavailable.";
    // A pointer id no gesture of the page ever draws with.
    static constexpr std::int64_t kReservedPointerId = -23304;

    using Clock = std::function<Instant()>;

    // `executor` must outlive the page; `clock` is the page's local time.
    BoardShellPage(std::shared_ptr<const AppBootstrap> bootstrap, toolkit::Executor& executor,
                   Clock clock, QWidget* parent = nullptr);
    ~BoardShellPage() override;

    const BoardSessionPtr& session() const override { return sessionController_.session(); }
    const std::shared_ptr<const ToolStyle>& toolStyle() const override { return toolStyle_; }
    const BrushPresetCatalog& brushPresets() const override { return brushPresets_; }
    const BoardItemPtr& draftItem() const { return drawingDraft_.item(); }
    std::optional<std::int64_t> activePointer() const { return pointer_.activePointer(); }
    const BoardEffectsController& effects() const override { return effects_; }
    bool effectTimerRunning() const { return effectTimer_.isActive(); }
    bool menuVisible() const { return menuVisible_; }
    std::optional<DockedPanel> dockedPanel() const { return panel_.shown; }
    bool toolbarDragging() const { return toolbarPlacement_.dragging; }
    QPointF toolbarPosition() const { return toolbarPlacement_.position; }
    QSizeF viewportSize() const { return viewportSize_; }
    const CursorVisualSnapshot& cursorVisual() const { return pointer_.cursorVisual(); }
    const RecordingHudState& recordingHud() const { return recordingHud_; }
    const std::vector<std::function<void()>>& deferredPointerEvents() const {
        return pointer_.deferredEvents();
    }
    const std::vector<OverlayDisplayInfo>& loadedDisplays() const { return displays_.loaded(); }
    const std::optional<std::string>& selectedDisplayId() const { return displays_.selectedId(); }
    const NativeInputSampleCounts& nativeInputSampleCounts() const {
        return nativeSampleFilter_.counts();
    }
    // The host's native ink layer: whether it paints the board's ink now, whether the in-app
    // surface keeps painting until the host confirms, the last answer whether the layer could
    // paint the current frame, and the committed item still waiting for the host's confirmation.
    bool nativeInkPaintingActive() const { return nativeInk_.paintingActive(); }
    bool nativeInkOptimisticSuppressionDisabled() const {
        return nativeInk_.optimisticSuppressionDisabled();
    }
    bool nativeInkFramePaintable() const { return nativeInk_.framePaintable(); }
    bool nativeInkNeedsPreflight() const { return nativeInk_.needsPreflight(); }
    const NativeInkCommitState& nativeInkCommitState() const { return nativeInk_.commitState(); }
    const BoardInteractionCoordinator& interaction() const { return *interaction_; }
    FrameScheduler& frames() override { return frames_; }
    const std::optional<std::string>& editingTextAnnotationId() const {
        return editingTextAnnotationId_;
    }
    // The inline editor of the current or last edit; null before the first.
    InlineTextAnnotationEditor* textEditor() const { return textEditor_.data(); }
    // The text annotation being edited, none when not editing or when it left the board.
    std::shared_ptr<const TextAnnotationItem> editingTextAnnotation() const;
    // The newest text annotation on the board, none without one.
    std::shared_ptr<const TextAnnotationItem> latestTextAnnotation() const override;
    // The transient message shown now, empty while none is.
    QString transientMessage() const;
    // The interactive regions the page would publish now.
    std::vector<OverlayInteractiveRegion> currentInteractiveRegions() const;

    // Where the page reads its window's device pixel ratio; the window itself by default.
    void setDevicePixelRatioSource(std::function<double()> source);

    // Pointer input on the board. `receivedAt` keeps the time an event first arrived when it is
    // replayed after a hold start.
    void handlePointerDown(const BoardPointerEvent& event,
                           std::optional<Instant> receivedAt = std::nullopt);
    void handlePointerMove(const BoardPointerEvent& event,
                           std::optional<Instant> receivedAt = std::nullopt);
    void handlePointerUp(const BoardPointerEvent& event);
    void handlePointerCancel(const BoardPointerEvent& event);
    void handleCursorHover(const BoardPointerEvent& event);
    void handleCursorExit();
    // A pen sample from the host: it only ever extends the stroke a pointer-down started.
    void handleNativeInkSample(const InkInputSample& sample);

    // Gives the text annotation `id` a new text, one undo step when it changes.
    void updateTextAnnotation(const std::string& id, const std::string& text) override;
    // Ends inline editing; the text is already on the board.
    void finishTextAnnotationEdit();
    // Shows `text` at the bottom of the page for a few seconds.
    void showTransientMessage(const std::string& text) override;

    // Board commands: what the toolbar, the panels and the hotkeys change the board with.
    void selectTool(ToolKind tool);
    void selectBrushPreset(const std::string& id);
    void selectColor(std::int64_t argb);
    void selectThickness(double value);
    void selectBackground(BoardBackgroundMode mode);
    void resetNumberedMarkerSequence();
    void undo();
    void redo();
    void clearBoard();
    toolkit::Future<void> togglePointerMode();
    void toggleMenuVisibility();
    void toggleSettingsPanel();
    void toggleDisplayPanel();
    void requestExit();

    // Session files and export; each shows its status text as a transient message.
    void saveCurrentSession(const std::string& title) override;
    void loadSessionFromPath(const std::string& path) override;
    void setExportTargetPath(const std::string& path) override;
    void exportCurrentBoard() override;
    const SessionFileCoordinator& sessionFiles() const override { return files_.sessions(); }
    const BoardExportCoordinator& boardExport() const override { return files_.exporter(); }

    // The shortcut editor and the drawing defaults of the settings panel.
    BoardSettingsActions& settingsActions() override { return settings_; }
    void updateShortcutBinding(const std::string& actionId, const std::string& text) {
        settings_.updateShortcutBinding(actionId, text);
    }
    void saveShortcutSettings() { settings_.saveShortcuts(); }
    void saveDrawingDefaults() { settings_.saveDrawingDefaults(); }
    // The hotkeys the editor shows: the draft, else the saved ones.
    const HotkeySettings& shownHotkeys() const { return settings_.shownHotkeys(); }
    const HotkeySettings& savedHotkeys() const { return settings_.state().savedHotkeys; }
    const std::map<std::string, std::string>& shortcutDrafts() const {
        return settings_.state().shortcutDrafts;
    }
    const std::map<std::string, HotkeyParseError>& shortcutParseErrors() const {
        return settings_.state().shortcutParseErrors;
    }
    bool canSaveShortcuts() const { return settings_.canSaveShortcuts(); }
    bool savingShortcuts() const { return settings_.state().savingShortcuts; }
    const std::optional<std::string>& shortcutStatus() const {
        return settings_.state().shortcutStatus;
    }
    const DrawingPreferencesPatch& pendingDrawingDefaults() const {
        return settings_.state().pendingDrawingDefaults;
    }
    const std::optional<std::string>& drawingDefaultsStatus() const {
        return settings_.state().drawingDefaultsStatus;
    }
    bool recordMicrophone() const { return settings_.state().recordMicrophone; }

    // Presentation effect switches.
    void setCursorHaloEnabled(bool enabled) override;
    void setSpotlightEnabled(bool enabled) override;
    void setClickHighlightEnabled(bool enabled) override;

    // Global hotkeys and the hold key.
    void handleHotkeyEvent(const AppHotkeyEvent& event);

    // Dragging the toolbar, in the overlay window's logical pixels.
    void startToolbarDrag(QPointF position);
    void dragToolbarTo(QPointF position);
    void endToolbarDrag();

    // The brush preset menu's hold on the input while it is open.
    void activatePopupMenuCapture();
    void setPopupMenuRegion(QRectF region);
    void deactivatePopupMenuCapture();

    // Moves the overlay to one of the loaded displays (the display panel's rows).
    void selectDisplay(const OverlayDisplayInfo& display);

    // Reloads the displays when a display step failed; answers whether they are ready.
    toolkit::Future<bool> ensureDisplayReady();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Life cycle and the layer stack (BoardShellPage.cpp).
    void startUp();
    void subscribe();
    void build();
    void buildVisibleLayers();
    // No hidden view of the page keeps the keyboard.
    void releaseKeyboardFromHiddenViews();
    void requestRebuild() { frames_.scheduleFrame(); }
    bool mounted() const { return life_.alive(); }
    // A guard for asynchronous callbacks: true while the page lives.
    std::function<bool()> mountedCheck() const;
    Instant now() const { return clock_(); }
    void record(const DiagnosticEvent& event) const;
    // The host calls of the bootstrap; one that is not set answers as a host that cannot.
    toolkit::Future<bool> hostSetBoardVisible(bool visible) const;
    toolkit::Future<bool> hostSetPointerModeEnabled(bool enabled) const;
    void clearTransientInputState();
    // After the host refused a step: the gesture is dropped and the board suspended.
    void suspendAfterRefusedHostStep();
    void prepareHiddenOverlayState();
    void onWindowMetricsChanged();
    void watchWindow();

    // What pointer gestures ask of the page, and the cursor layers (BoardShellPagePointer.cpp).
    BoardPointerInput::Page pointerPage();
    bool commitBoardItem(const BoardItemPtr& item);
    void updateCursorLayers();

    // Host pen samples (BoardShellPageNativeInput.cpp).
    void recordNativeInputSampleAccepted(const InkInputSample& sample);

    // Inline text editing (BoardShellPageText.cpp).
    void beginTextAnnotationEdit(const std::shared_ptr<const TextAnnotationItem>& annotation);
    void requestTextInputFocusAndFocusEditor(const std::string& id,
                                             const QPointer<InlineTextAnnotationEditor>& editor);
    void disposeTextEditingResources();
    void setReportedTextEditorRegion(std::optional<QRectF> region);
    void layoutTextEditor();
    toolkit::Future<bool> requestTextInputFocus() const override;

    // Board commands and interaction updates (BoardShellPageCommands.cpp).
    void handleInteractionUpdate(BoardInteractionUpdate update);
    void dropGesture();
    void setDockedPanel(std::optional<DockedPanel> panel, bool rollbackOnRejection);

    // What the settings actions read of the board (BoardShellPageSettings.cpp).
    BoardSettingsActions::Page settingsPage();
    BoardSettingsActions::DrawingState drawingState() const;
    void expireRestoredFadingInk();

    // Session files and export (BoardShellPageFiles.cpp).
    BoardFiles::Page filesPage();
    void applyLoadedSession(const BoardSessionPtr& loaded);

    // Effects ticking and drawing latency (BoardShellPageEffects.cpp).
    bool shouldShowPresentationEffects() const;
    void ensureEffectTimer();
    void tickEffects();
    void setEffectSettings(const PresentationEffectSettings& settings);
    void handleRecordingHudState(const RecordingHudState& state);
    void scheduleDrawingLatencyEvent(const char* inputPhase);

    // Hotkeys and the hold key (BoardShellPageHotkeys.cpp).
    void startTemporaryAnnotatingFromHotkey();
    void finishTemporaryAnnotatingFromHotkey();
    void cancelTemporaryAnnotatingFromHotkey();
    bool hasActiveEditableTextFocus() const;

    // Interactive regions (BoardShellPageRegions.cpp).
    double currentDevicePixelRatio() const;
    void scheduleInteractiveRegionUpdate(bool retryFailed = false);
    void publishInteractiveRegions(bool retryFailed = true);
    void onRegionRequestFinished(const InteractiveRegionPublisher::Outcome& outcome);
    void setReportedToolbarRegion(std::optional<QRectF> region);
    void setReportedPanelRegion(DockedPanel panel, std::optional<QRectF> region);
    void clearAllReportedRegions();
    void closePopupMenu();
    void closeMenuSurfaces();
    void scheduleInitialVisibleOverlayPublish();

    // Displays (BoardShellPageDisplays.cpp).
    void onDisplaySelected();
    void onDisplayTopologyReloaded();

    // The floating layout (BoardShellPageLayout.cpp).
    QPointF clampedToolbarPosition() const;
    std::optional<QRectF> toolbarRegion() const;
    void layoutFloatingViews();

    std::shared_ptr<const AppBootstrap> bootstrap_;
    toolkit::Executor& executor_;
    Clock clock_;
    // Asynchronous callbacks hold this weakly; it goes first at teardown.
    toolkit::Lifeline<BoardShellPage> life_;
    FrameScheduler frames_;

    // Board state and drawing.
    Duration laserTrailLifetime_ = std::chrono::seconds(3);
    Duration fadingInkLifetime_ = std::chrono::seconds(3);
    BoardSessionController sessionController_;
    std::shared_ptr<const ToolStyle> toolStyle_;
    double globalOpacity_ = 1.0;
    BrushPresetCatalog brushPresets_ = BrushPresetCatalog::builtIn();
    DrawingDraftController drawingDraft_;
    BoardEffectsController effects_;
    BoardAnnotationActions annotationActions_;
    BoardPointerInput pointer_;

    // Menus and panels. The docked panel shown, the one the host last took the regions of, the
    // revision that counts its changes, and whether a refusal of the regions brings the
    // confirmed one back.
    struct DockedPanelState {
        std::optional<DockedPanel> shown;
        std::optional<DockedPanel> confirmed;
        std::int64_t revision = 0;
        bool rollbackOnRejection = false;
    };
    DockedPanelState panel_;
    bool menuVisible_ = true;
    std::function<double()> devicePixelRatioSource_;

    std::unique_ptr<BoardInteractionCoordinator> interaction_;
    BoardFiles files_;

    // The floating layout.
    QSizeF viewportSize_{1280.0, 720.0};
    ToolbarPlacement toolbarPlacement_;

    // Interactive regions.
    ReportedRegions regions_;
    bool regionUpdateScheduled_ = false;
    bool retryFailedPending_ = false;
    std::optional<double> lastDevicePixelRatio_;
    InteractiveRegionPublisher regionPublisher_;
    bool initialOverlayPublishScheduled_ = false;

    // Displays.
    BoardDisplays displays_;

    // Effects, latency and the recording badge.
    toolkit::PeriodicTimer effectTimer_;
    RecordingHudState recordingHud_;
    bool latencyDiagnosticScheduled_ = false;
    std::optional<Instant> lastLatencyDiagnosticAt_;

    // The inline text editor: the annotation it edits (none while closed) and the editor of the
    // current or last edit, which holds the text and the focus until the next edit starts.
    std::optional<std::string> editingTextAnnotationId_;
    QPointer<InlineTextAnnotationEditor> textEditor_;
    // The board the surface paints while an annotation is edited.
    SessionWithoutAnnotation surfaceSession_;

    // The settings panel's actions and what it edits.
    BoardSettingsActions settings_;

    // Host pen samples.
    NativeInkSampleFilter nativeSampleFilter_{kReservedPointerId};

    // The host's native ink layer.
    BoardNativeInk nativeInk_;

    // Subscriptions, cancelled at teardown.
    std::vector<toolkit::Subscription> subscriptions_;

    // The layers, bottom to top; children of the page.
    struct Layers {
        BoardInputLayer* input = nullptr;
        PresentationEffectsOverlay* effects = nullptr;
        BoardDrawingCursor* cursor = nullptr;
        RecordingHud* recordingHud = nullptr;
        FloatingBoardToolbar* toolbar = nullptr;
        TransientMessageBar* messageBar = nullptr;
        // Stands in for all the others while the board is hidden.
        QWidget* hidden = nullptr;
        // Measures the toolbar again whenever the reported regions start a new revision.
        InteractiveRegionReporter* toolbarReporter = nullptr;
        std::int64_t toolbarReporterRevision = 0;
    };
    Layers layers_;
    // The docked panel's view, with the panel and the revision it was made for.
    struct PanelView {
        QPointer<QWidget> view;
        std::optional<DockedPanel> kind;
        std::int64_t revision = -1;
    };
    PanelView panelView_;
    QPointer<QWindow> watchedWindow_;
};

}  // namespace corvane
