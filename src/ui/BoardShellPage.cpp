/*
 * Joins the board's input, drawing, toolbar, recording display and host services in one widget.
 * User actions, host events and window changes reach the page through callbacks; most of them
 * change state and ask frames_ for a rebuild, and build() then brings the layers in line with that
 * state. The session controller holds the session, while the page keeps view state such as the
 * viewport size, toolbar placement and tool style. startUp() needs the constructed layers, and
 * subscribe() needs the interaction coordinator that startUp() creates. Callbacks that may outlive
 * the page go through a watch on life_, which the destructor ends before it takes the
 * collaborators apart.
 */
#include "ui/BoardShellPage.h"

#include <utility>

#include <QResizeEvent>
#include <QWindow>

#include "app/preferences/LoadedBoardPreferences.h"
#include "rendering/surface/BoardSurface.h"
#include "rendering/surface/PresentationEffectsOverlay.h"
#include "ui/BoardDrawingCursor.h"
#include "ui/BoardInputLayer.h"
#include "ui/FloatingBoardToolbar.h"
#include "ui/FloatingLayout.h"
#include "ui/InlineTextAnnotationEditor.h"
#include "ui/InteractiveRegionReporter.h"
#include "ui/RecordingHud.h"
#include "ui/TransientMessageBar.h"

namespace corvane {

namespace {

// The board a fresh page starts with: empty, with the preferred tool and background.
BoardSessionPtr initialSession(const LoadedBoardPreferences& preferences) {
    // Only these two fields differ from a new board; the pen style, lifetimes and opacity are page
    // members and are read from the preferences later, in startUp().
    return BoardSession::newBoard()->copyWith(
        {.backgroundMode = preferences.background(), .currentTool = preferences.tool()});
}

}  // namespace

// C++ initialises members in the order the class declares them, whatever the order here, and
// several depend on others: the session controller reads bootstrap_, whose parameter has already
// been moved from, and mountedCheck() takes its watch from life_. pointerPage(), filesPage() and
// settingsPage() run while the page is still being built, so they may capture it but must not read
// a member declared after the one they serve.
BoardShellPage::BoardShellPage(std::shared_ptr<const AppBootstrap> bootstrap,
                               toolkit::Executor& executor, Clock clock, QWidget* parent)
    : QWidget(parent),
      bootstrap_(std::move(bootstrap)),
      executor_(executor),
      clock_(std::move(clock)),
      life_(this),
      frames_(executor, [this] { build(); }),
      sessionController_(
          initialSession(LoadedBoardPreferences(bootstrap_->initialSettings.settings))),
      annotationActions_(sessionController_),
      pointer_(drawingDraft_, annotationActions_, effects_, pointerPage()),
      files_(bootstrap_, executor, filesPage()),
      regionPublisher_(
          [this](std::vector<OverlayInteractiveRegion> regions, double ratio) {
              // The host operation is optional. A ready false gives the publisher a future to wait
              // on in either case, so it needs no separate path for a host without regions.
              if (!bootstrap_->setInteractiveRegions) {
                  return toolkit::Future<bool>::ready(false, executor_);
              }
              return bootstrap_->setInteractiveRegions(std::move(regions), ratio);
          },
          [this] { return panel_.revision; },
          [this](const InteractiveRegionPublisher::Outcome& outcome) {
              onRegionRequestFinished(outcome);
          }),
      displays_(bootstrap_, executor, clock_,
                {.record = [this](const DiagnosticEvent& event) { record(event); },
                 .onStepRefused = [this] { suspendAfterRefusedHostStep(); },
                 .onMoved = [this] { nativeInk_.forceRefresh(); },
                 .onLoadSettled = [this] { scheduleInitialVisibleOverlayPublish(); },
                 .onLoaded = [this] { requestRebuild(); },
                 .onSelected = [this] { onDisplaySelected(); },
                 .onTopologyReloaded = [this] { onDisplayTopologyReloaded(); },
                 .alive = mountedCheck()}),
      effectTimer_(executor),
      settings_(bootstrap_, executor, settingsPage()),
      nativeInk_(bootstrap_, executor, clock_, frames_,
                 {.session = [this]() -> const BoardSessionPtr& { return session(); },
                  .draftItem = [this]() -> const BoardItemPtr& { return drawingDraft_.item(); },
                  .viewport = [this] { return viewportSize_; },
                  .laserTrailLifetime = [this] { return laserTrailLifetime_; },
                  .fadingInkLifetime = [this] { return fadingInkLifetime_; },
                  .record = [this](const DiagnosticEvent& event) { record(event); },
                  .alive = mountedCheck()}) {
    setObjectName(QString::fromLatin1(kObjectName));
    // Pixels that no layer paints stay transparent, so what lies behind the window shows through
    // the board. An automatically filled background would cover it.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAutoFillBackground(false);

    // The layers, bottom to top.
    layers_.input = new BoardInputLayer(
        {.down = [this](const BoardPointerEvent& e) { handlePointerDown(e); },
         .move = [this](const BoardPointerEvent& e) { handlePointerMove(e); },
         .up = [this](const BoardPointerEvent& e) { handlePointerUp(e); },
         .cancel = [this](const BoardPointerEvent& e) { handlePointerCancel(e); },
         .hover = [this](const BoardPointerEvent& e) { handleCursorHover(e); },
         .exit = [this] { handleCursorExit(); }},
        this);
    // Qt stacks siblings in the order they are created, so moving one of these constructions also
    // changes what covers what and which widget gets the mouse first.
    layers_.effects = new PresentationEffectsOverlay(this);
    layers_.effects->setObjectName(QStringLiteral("presentation-effects-overlay"));
    layers_.cursor = new BoardDrawingCursor(this);
    layers_.recordingHud = new RecordingHud(this);
    layers_.recordingHud->hide();
    // The toolbar changes nothing itself: each action comes back through one of these callbacks,
    // and the result returns to it as inputs at the next build. The callbacks hold a plain pointer
    // to the page, which is sound because the destructor deletes the layers before the page's
    // members go.
    layers_.toolbar = new FloatingBoardToolbar(
        {.selectTool = [this](ToolKind tool) { selectTool(tool); },
         .resetNumberedMarkerSequence = [this] { resetNumberedMarkerSequence(); },
         .selectBrushPreset = [this](const std::string& id) { selectBrushPreset(id); },
         .selectColor = [this](std::int64_t color) { selectColor(color); },
         .selectThickness = [this](double value) { selectThickness(value); },
         .selectBackground = [this](BoardBackgroundMode mode) { selectBackground(mode); },
         .togglePointerMode = [this] { togglePointerMode(); },
         .undo = [this] { undo(); },
         .redo = [this] { redo(); },
         .clearBoard = [this] { clearBoard(); },
         .requestExit = [this] { requestExit(); },
         .toggleMenuVisibility = [this] { toggleMenuVisibility(); },
         .toggleDisplayPanel = [this] { toggleDisplayPanel(); },
         .toggleSettingsPanel = [this] { toggleSettingsPanel(); },
         .activatePopupMenuCapture = [this] { activatePopupMenuCapture(); },
         .deactivatePopupMenuCapture = [this] { deactivatePopupMenuCapture(); },
         .setPopupMenuRegion = [this](QRectF region) { setPopupMenuRegion(region); },
         .startDrag = [this](QPointF p) { startToolbarDrag(p); },
         .dragTo = [this](QPointF p) { dragToolbarTo(p); },
         .endDrag = [this] { endToolbarDrag(); }},
        frames_, this);
    layers_.toolbarReporter = new InteractiveRegionReporter(
        *layers_.toolbar, frames_,
        [this](std::optional<QRectF> region) { setReportedToolbarRegion(region); });
    layers_.messageBar = new TransientMessageBar(executor_, this);
    // Created last, so it lies above the other layers made here, and it lets the mouse through.
    // build() shows it exactly while the session is hidden.
    layers_.hidden = new QWidget(this);
    layers_.hidden->setObjectName(QString::fromLatin1(kHiddenLayerName));
    layers_.hidden->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    layers_.hidden->hide();

    // Comes after the layers because it requests a frame, and build() uses the layer pointers
    // without checking them for null.
    startUp();
}

BoardShellPage::~BoardShellPage() {
    // Teardown: nothing asynchronous reaches the page from here on.
    life_.end();
    // The frame scheduler calls build() through a plain page pointer, not through a watch, so it
    // has to be stopped here and before the layers are deleted.
    frames_.dispose();
    pointer_.dropDeferredEvents();
    interaction_->dispose();
    files_.dispose();
    regionPublisher_.dispose();
    nativeInk_.dispose();
    for (toolkit::Subscription& subscription : subscriptions_) {
        subscription.cancel();
    }
    effectTimer_.cancel();
    // The native window can outlive the page. Only the connections to this page are removed; other
    // listeners of the window keep theirs.
    if (watchedWindow_) {
        watchedWindow_->disconnect(this);
    }
    // The layers call back into the page; they go while its members are still there.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// The order matters: interaction_ must exist before subscribe(), whose handlers use it unchecked,
// and the style and lifetimes are in place before the first frame is requested. The display load
// and the recent session list are started here without waiting for either.
void BoardShellPage::startUp() {
    const LoadedBoardPreferences preferences(bootstrap_->initialSettings.settings);
    const ToolKind tool = session()->currentTool();
    brushPresets_ = preferences.catalogFor(tool);
    laserTrailLifetime_ = preferences.laserLifetime();
    fadingInkLifetime_ = preferences.fadingLifetime();
    globalOpacity_ = preferences.globalOpacity();

    // The update callback holds a watch rather than the page, so an update that arrives after
    // life_ has ended finds null and is dropped.
    const auto watch = life_.watch();
    interaction_ =
        std::make_unique<BoardInteractionCoordinator>(BoardInteractionCoordinator::Collaborators{
            .logger = bootstrap_->logger,
            .sessionController = &sessionController_,
            .setBoardVisible = [this](bool visible) { return hostSetBoardVisible(visible); },
            .setPointerModeEnabled =
                [this](bool enabled) { return hostSetPointerModeEnabled(enabled); },
            .ensureDisplayReady = [this] { return ensureDisplayReady(); },
            .onUpdate =
                [watch](BoardInteractionUpdate update) {
                    if (auto* const page = watch.get()) {
                        page->handleInteractionUpdate(update);
                    }
                }});

    nativeInk_.start();

    toolStyle_ = preferences.styleFor(tool);
    recordingHud_ = RecordingHudState{};
    subscribe();
    displays_.load(false);
    files_.refreshRecent();
    requestRebuild();
}

// Connects the host's event streams to the page. The subscriptions are kept in subscriptions_ so
// that the destructor can cancel them.
void BoardShellPage::subscribe() {
    const auto watch = life_.watch();
    // Wraps a handler so that it gets the page as an argument and is skipped once the watch is
    // null. The handlers therefore capture nothing; a new one should follow this form instead of
    // capturing the page directly.
    const auto onPage = [watch](auto action) {
        return [watch, action](const auto& value) {
            if (auto* const page = watch.get()) {
                action(*page, value);
            }
        };
    };
    subscriptions_.push_back(bootstrap_->activationRequests.listen(
        onPage([](BoardShellPage& page, const Signal&) {
            page.interaction_->activateExistingWindow();
        }),
        [watch](std::exception_ptr) {
            // An error on the activation stream is only recorded; the board keeps running and the
            // other subscriptions are unaffected.
            if (auto* const page = watch.get()) {
                page->record(DiagnosticEvent::nativeFailure(
                    "overlayWindow", "applicationActivation", "unavailable"));
            }
        }));
    // No host source feeds native pointer events; listening keeps the contract.
    subscriptions_.push_back(bootstrap_->nativePointerEvents.listen([](const Signal&) {}));
    subscriptions_.push_back(bootstrap_->inkSamples.listen(
        onPage([](BoardShellPage& page, const InkInputSample& sample) {
            page.handleNativeInkSample(sample);
        })));
    subscriptions_.push_back(bootstrap_->hotkeyEvents.listen(onPage(
        [](BoardShellPage& page, const AppHotkeyEvent& event) { page.handleHotkeyEvent(event); })));
    subscriptions_.push_back(bootstrap_->holdInterruptions.listen(onPage(
        [](BoardShellPage& page, const Signal&) { page.cancelTemporaryAnnotatingFromHotkey(); })));
    subscriptions_.push_back(bootstrap_->recordingHudStates.listen(
        onPage([](BoardShellPage& page, const RecordingHudState& state) {
            page.handleRecordingHudState(state);
        })));
    subscriptions_.push_back(bootstrap_->displayTopologyChanges.listen(onPage(
        [](BoardShellPage& page, const Signal&) { page.displays_.reloadAfterTopologyChange(); })));
}

// The returned check captures the watch by value and not the page, so a collaborator can still
// call it when the page is gone and gets false.
std::function<bool()> BoardShellPage::mountedCheck() const {
    return [watch = life_.watch()] { return watch.get() != nullptr; };
}

// Without a logger the event is dropped, so callers can record without checking for one first.
void BoardShellPage::record(const DiagnosticEvent& event) const {
    if (!bootstrap_->logger) {
        return;
    }
    try {
        bootstrap_->logger->record(event);
    } catch (...) {
        // A failing log never disturbs the board.
    }
}

// A host without this operation answers false at once, the same kind of result as a request that
// was turned down, so the coordinator has one path for both.
toolkit::Future<bool> BoardShellPage::hostSetBoardVisible(bool visible) const {
    if (!bootstrap_->setBoardVisible) {
        return toolkit::Future<bool>::ready(false, executor_);
    }
    return bootstrap_->setBoardVisible(visible);
}

toolkit::Future<bool> BoardShellPage::hostSetPointerModeEnabled(bool enabled) const {
    if (!bootstrap_->setPointerModeEnabled) {
        return toolkit::Future<bool>::ready(false, executor_);
    }
    return bootstrap_->setPointerModeEnabled(enabled);
}

// Runs as the frame callback of frames_ and rebuilds from current state, so several changes before
// a frame need no separate handling. Change state and request a rebuild rather than adjusting the
// layers directly, or the next build may overwrite the adjustment.
void BoardShellPage::build() {
    // A page that is not shown has no size of its own yet (the overlay starts hidden); the
    // first frame after it is shown places everything for the real size.
    if (!isVisible()) {
        // Returning here leaves viewportSize_ and the toolbar placement untouched. showEvent()
        // requests another frame, so the skipped work is made up once the page is visible.
        return;
    }
    scheduleInteractiveRegionUpdate(false);
    // Set before anything is laid out: toolbar placement, the toolbar's maximum width and the
    // native ink submission in this same build all read it.
    viewportSize_ = QSizeF(size());
    // A window with no pixels (the screen the toolkit makes while no monitor is on) gives the page
    // a size of its own making: the toolbar is placed once the window has a real one.
    if (!toolbarPlacement_.initialized && !window()->size().isEmpty()) {
        // Done once per page. Later builds and resizes skip it, so a position the user has dragged
        // the toolbar to is not reset to the initial one.
        toolbarPlacement_.position = FloatingLayout::initialToolbarPosition(viewportSize_);
        toolbarPlacement_.initialized = true;
    }
    const bool hidden = session()->visibility() == BoardVisibility::hidden;
    layers_.hidden->setGeometry(rect());
    layers_.hidden->setVisible(hidden);
    if (hidden) {
        // The layers are hidden, not deleted, so they keep their own state for when the board
        // returns. The message bar is not in this list and is left as it is.
        for (QWidget* layer :
             std::initializer_list<QWidget*>{layers_.input, layers_.effects, layers_.cursor,
                                             layers_.recordingHud, layers_.toolbar}) {
            layer->hide();
        }
        // The panel view and the text editor exist only at times, unlike the layers above, hence
        // the null checks.
        if (panelView_.view) {
            panelView_.view->hide();
        }
        if (textEditor_) {
            textEditor_->hide();
        }
    } else {
        buildVisibleLayers();
    }
    // Runs after both branches, since either can hide the field that has the keyboard: the first
    // hides the whole board, the second lays out the editor and panels anew.
    releaseKeyboardFromHiddenViews();
}

void BoardShellPage::releaseKeyboardFromHiddenViews() {
    // Qt leaves the keyboard with a field it hides when nothing else in the window takes focus,
    // and the window keeps the keyboard after an edit: the presenter's next keys would go on
    // editing a field no longer shown (an ended annotation edit, a panel of a hidden board).
    QWidget* focused = window()->focusWidget();
    // Focus held elsewhere in the window is left alone. isVisible() is also false when a parent is
    // hidden, so a field inside a hidden panel is caught although the field itself was not hidden.
    if (focused != nullptr && isAncestorOf(focused) && !focused->isVisible()) {
        focused->clearFocus();
    }
}

void BoardShellPage::buildVisibleLayers() {
    // One instant is taken for the whole frame, so the laser trail and fading ink are judged
    // against the same time.
    const Instant at = now();
    layers_.input->setGeometry(rect());
    layers_.input->show();
    // The host's native ink layer paints what it can; the surface paints the rest.
    const bool hides = nativeInk_.hidesRoutableVellumInk();
    // Full suppression needs both answers: with hides false it stays false without asking, and
    // with hides true but no full suppression the surface still paints ink.
    const bool suppressed = hides && nativeInk_.canFullySuppressVellumInk();
    // The painter is given the state of this moment. A later change to the session, draft or trail
    // appears on the surface only after another build.
    layers_.input->surface().setPainter(BoardSurfacePainter({
        .session =
            surfaceSession_.of(nativeInk_.sessionForVellumSurface(hides), editingTextAnnotationId_),
        .currentItem = nativeInk_.currentItemForVellumSurface(hides),
        .now = at,
        .laserTrail = effects_.laserTrail(),
        .laserTrailLifetime = laserTrailLifetime_,
        .fadingInkLifetime = fadingInkLifetime_,
        .renderer = CustomPainterBoardRenderer{},
        .nativeInkPaintingSuppressed = suppressed,
    }));
    nativeInk_.scheduleSubmitIfNeeded(viewportSize_);

    layers_.effects->setGeometry(rect());
    layers_.effects->setVisible(shouldShowPresentationEffects());
    layers_.cursor->setGeometry(rect());
    layers_.cursor->show();
    updateCursorLayers();

    const bool recording = recordingHud_.phase != RecordingHudPhase::idle;
    layers_.recordingHud->setVisible(recording);
    if (recording) {
        layers_.recordingHud->setState(recordingHud_);
    }

    layers_.toolbar->setVisible(menuVisible_);
    if (menuVisible_) {
        // Resets the reporter once for each new revision: with 4 stored and 5 current it stores 5
        // and resets, and the next build finds them equal. As this runs only while the menu is
        // visible, a revision that changed meanwhile is caught when the toolbar returns. The reset
        // must precede scheduleReport().
        if (layers_.toolbarReporterRevision != regions_.revision) {
            layers_.toolbarReporterRevision = regions_.revision;
            layers_.toolbarReporter->reset();
        }
        // Both panel flags come from the single panel_.shown, so at most one of the two buttons
        // can appear open.
        layers_.toolbar->setInputs({.session = session(),
                                    .toolStyle = toolStyle_,
                                    .settingsPanelOpen = panel_.shown == DockedPanel::settings,
                                    .displayPanelOpen = panel_.shown == DockedPanel::displays,
                                    .brushPresets = brushPresets_,
                                    .pointerModePending = interaction_->pointerRequestPending()});
        layers_.toolbar->setMaximumToolbarWidth(FloatingLayout::toolbarMaxWidth(viewportSize_));
        layers_.toolbarReporter->scheduleReport();
    }
    layoutTextEditor();
    layoutFloatingViews();
    if (!layers_.messageBar->isHidden()) {
        layers_.messageBar->placeIn(size());
    }
}

// Ends whatever the user was in the middle of: the gesture, the annotation edit and the editor's
// region. The cursor is published last, so it reflects the state after the gesture is gone. No
// frame is requested here; that is left to the caller.
void BoardShellPage::clearTransientInputState() {
    dropGesture();
    editingTextAnnotationId_.reset();
    regions_.textEditor.reset();
    pointer_.publishCursorVisual();
}

void BoardShellPage::suspendAfterRefusedHostStep() {
    clearTransientInputState();
    // Holds its own pointer to the session, so the state passed below stays valid while the
    // controller replaces the current one.
    const BoardSessionPtr current = session();
    // In any other availability the session is left as it is; the transient input is still cleared
    // and the page still rebuilt.
    if (current->availability() == AvailabilityState::normal ||
        current->availability() == AvailabilityState::suspended) {
        // Visibility and pointer mode stay; the board waits, suspended, for a pointer-mode
        // toggle to recover it.
        sessionController_.restoreAfterFailedInteraction(current->state());
    }
    requestRebuild();
}

// The reported regions are cleared last, after the menus and the editor that own some of them have
// been closed.
void BoardShellPage::prepareHiddenOverlayState() {
    closeMenuSurfaces();
    clearTransientInputState();
    clearAllReportedRegions();
}

void BoardShellPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    onWindowMetricsChanged();
}

void BoardShellPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A top-level widget may have no native window until it is shown, so an earlier call can have
    // found nothing to watch.
    watchWindow();
    requestRebuild();
}

void BoardShellPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new parent can put the page in another window, whose screen changes must then be followed
    // instead.
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
    }
}

void BoardShellPage::watchWindow() {
    // Qt gives no event for a new pixel ratio alone; a move to another screen shows it.
    QWindow* handle = window()->windowHandle();
    // Being shown again in the same window stops here. Otherwise each show would add a connection,
    // and after three shows one screen change would be handled three times.
    if (handle == nullptr || handle == watchedWindow_) {
        return;
    }
    if (watchedWindow_) {
        watchedWindow_->disconnect(this);
    }
    watchedWindow_ = handle;
    connect(handle, &QWindow::screenChanged, this, [this] { onWindowMetricsChanged(); });
}

void BoardShellPage::onWindowMetricsChanged() {
    // Qt can still deliver a resize while the page is being torn down, when frames_ must not be
    // asked for more work.
    if (!mounted()) {
        return;
    }
    requestRebuild();
    scheduleInteractiveRegionUpdate(true);
}

}  // namespace corvane
