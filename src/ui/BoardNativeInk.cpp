// The board's ink on the host's native ink layer: the split of the ink between that layer and the
// in-app surface (the answers whether the layer can paint an item or a frame, cached), then the
// submission cycle that follows the host's answers.
#include "ui/BoardNativeInk.h"

#include <cmath>
#include <exception>
#include <utility>

#include "app/controllers/NativeInkSubmitPolicy.h"
#include "rendering/BoardRenderCommandBuilder.h"
#include "settings/SettingsHash.h"

namespace corvane {

namespace {
// Two items get the same style part of a signature only if all of these values match. A style
// attribute that changes how an item is painted has to be added here too, or the paintability
// caches hand out the answer of an item that looks different.
void addStyle(SettingsHash& hash, const ToolStyle& style) {
    hash.add(style.argbColor())
        .add(style.thickness())
        .add(style.opacity())
        .add(style.brushPresetId())
        .add(style.brushKind())
        .add(style.startTaper())
        .add(style.endTaper())
        .add(style.velocityOpacity())
        .add(style.footprintAspectRatio())
        .add(style.rotationDegrees())
        .add(style.hardness())
        .add(style.grain());
}

// What sets one item of a kind apart from another of the same style for the native layer;
// never its geometry.
void addKindValue(SettingsHash& hash, const BoardItem& item) {
    // An item that is none of these four adds nothing; canPaintSingleItem has already hashed the
    // item's kind and tool, so it is still told apart by those.
    if (item.asStroke() != nullptr) {
        hash.add(std::string_view("stroke"));
    } else if (const ShapeItem* shape = item.asShape()) {
        hash.add(shape->shapeKind());
    } else if (const NumberedMarkerItem* marker = item.asNumberedMarker()) {
        hash.add(marker->radius());
    } else if (const TextAnnotationItem* text = item.asTextAnnotation()) {
        hash.add(text->fontSize());
    }
}

// NaN and infinity are refused along with zero and negative sizes, so a viewport of 0 by 600 is
// not routed to the layer.
bool isPositiveFinite(double value) {
    return std::isfinite(value) && value > 0.0;
}

// Turns a thrown host error into an ordinary result, so it runs through recordSubmit and the
// disposition switch like any other answer. Rethrowing is the way to get at the message behind an
// exception_ptr; fields not set here keep their defaults.
NativeInkSubmitResult failedSubmit(const std::exception_ptr& error) {
    NativeInkSubmitResult result;
    result.reasonCode = "native_ink_submit_failed";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        result.reasonMessage = e.what();
    } catch (...) {
        result.reasonMessage = "The native ink frame could not be submitted.";
    }
    return result;
}

}  // namespace

// Only stores its collaborators. The submission controller and the scheduler stay null until
// start(), so the submission cycle cannot run before that.
BoardNativeInk::BoardNativeInk(std::shared_ptr<const AppBootstrap> bootstrap,
                               toolkit::Executor& executor, std::function<Instant()> clock,
                               FrameScheduler& frames, Page page)
    : bootstrap_(std::move(bootstrap)),
      executor_(executor),
      clock_(std::move(clock)),
      frames_(frames),
      page_(std::move(page)) {}
// The gate for everything sent to the layer: a hidden board, a background other than transparent
// or an empty viewport leaves all ink to the in-app surface.
bool BoardNativeInk::routingEligible(QSizeF size) const {
    const BoardSession& current = *session();
    return bootstrap_->nativeCompositorInk && current.visibility() == BoardVisibility::visible &&
           current.backgroundMode() == BoardBackgroundMode::transparent &&
           isPositiveFinite(size.width()) && isPositiveFinite(size.height());
}

// Asks whether the layer could paint this item with nothing else on the board. A null item or an
// ineligible board is answered with false and not cached, so the same item is asked about again
// once the board becomes eligible.
bool BoardNativeInk::canPaintSingleItem(const BoardItemPtr& item, bool asPreview) {
    const bool eligible = routingEligible(page_.viewport());
    if (!item || !eligible) {
        return false;
    }
    // The sample list is left out, so a stroke that grows from 2 to 500 samples keeps hitting one
    // entry, while a new thickness or a resized viewport makes a new one. asPreview is part of the
    // key because the same item is built differently as a draft and as a stored item.
    SettingsHash signature;
    signature.add(asPreview)
        .add(item->kind())
        .add(item->tool())
        .add(eligible)
        .add(session()->backgroundMode())
        .add(page_.viewport().width())
        .add(page_.viewport().height());
    addStyle(signature, *item->style());
    addKindValue(signature, *item);
    if (const auto cached = itemPaintability_.find(signature.value());
        cached != itemPaintability_.end()) {
        return cached->second;
    }
    // A preview goes in as the current item beside an empty list and a stored item as the only
    // entry of the list, so the item reaches the command builder once either way.
    const BoardSessionPtr alone =
        session()->copyWith({.items = makeItemList(asPreview ? ItemList{} : ItemList{item})});
    const bool paintable = canPaintCommands(*alone, asPreview ? item : nullptr);
    itemPaintability_.emplace(signature.value(), paintable);
    // Fills the one-entry cache that canPaintCurrentPreview reads, so its next question with the
    // same signature is answered without building the commands again. This happens only when the
    // item answer was not cached yet.
    if (asPreview) {
        currentPreviewSignature_ = currentPreviewSignature(page_.viewport(), item);
        currentPreviewPaintable_ = paintable;
    }
    return paintable;
}

// Null means either that nothing is being drawn or that the layer cannot draw it. Callers that
// must tell the two apart also look at page_.draftItem().
BoardItemPtr BoardNativeInk::routableCurrentItem() {
    const BoardItemPtr& item = page_.draftItem();
    return item && canRouteAsPreview(item) ? item : nullptr;
}

bool BoardNativeInk::shouldDeferCurrentPreview(const BoardItemPtr& item) {
    // A pen whose look depends on its direction has nothing the native layer could draw the
    // same way before the second sample; the surface keeps it until then.
    const StrokeItem* stroke = item ? item->asStroke() : nullptr;
    // A calligraphy stroke with one sample is deferred and with two it is not; null and items that
    // are not strokes are never deferred.
    if (stroke == nullptr || stroke->samples().size() >= 2) {
        return false;
    }
    const BrushKind kind = item->style()->brushKind();
    return kind == BrushKind::brushPen || kind == BrushKind::calligraphyPen;
}

bool BoardNativeInk::canPaintCommands(const BoardSession& frameSession,
                                      const BoardItemPtr& currentItem) {
    // Without a host function to ask, no frame counts as paintable and the surface keeps the ink.
    if (!bootstrap_->canNativeInkPaintFrame) {
        return false;
    }
    const BoardRenderCommandList commands = BoardRenderCommandBuilder::instance().build(
        frameSession, FadingInkLifetime(page_.fadingInkLifetime()),
        LaserTrailLifetime(page_.laserTrailLifetime()), now(), currentItem);
    return bootstrap_->canNativeInkPaintFrame(commands);
}

bool BoardNativeInk::canPaintStoredFrame(QSizeF size) {
    // The answer holds while the page hands out the same session and size; a change in either
    // builds the commands again and replaces it.
    if (paintabilitySession_ == session() && paintabilityViewport_ == size &&
        storedFramePaintable_) {
        return *storedFramePaintable_;
    }
    const bool paintable = canPaintCommands(*split().native, nullptr);
    paintabilitySession_ = session();
    paintabilityViewport_ = size;
    storedFramePaintable_ = paintable;
    return paintable;
}

// Unlike the per-item signature this one includes the session, because the answer covers the
// stored items as well as the draft. The draft's samples stay out, so the answer survives from one
// sample to the next.
std::size_t BoardNativeInk::currentPreviewSignature(QSizeF size, const BoardItemPtr& item) const {
    SettingsHash signature;
    signature.add(session()).add(size.width()).add(size.height());
    if (item) {
        signature.add(item->kind()).add(item->tool());
        addStyle(signature, *item->style());
    }
    return signature.add(page_.fadingInkLifetime().count()).value();
}

bool BoardNativeInk::canPaintCurrentPreview(QSizeF size, const BoardItemPtr& item) {
    const std::size_t signature = currentPreviewSignature(size, item);
    if (currentPreviewSignature_ == signature && currentPreviewPaintable_) {
        return *currentPreviewPaintable_;
    }
    const bool paintable = canPaintCommands(*split().native, item);
    currentPreviewSignature_ = signature;
    currentPreviewPaintable_ = paintable;
    return paintable;
}

// A draft the layer cannot route looks like no draft here and gets the answer for the stored
// items. scheduleSubmitIfNeeded and queueSubmitForCurrentState therefore turn that case away
// before they go on.
bool BoardNativeInk::canOwnCurrentFrame(QSizeF size) {
    if (optimisticSuppressionDisabled_ || !routingEligible(size)) {
        return false;
    }
    if (const BoardItemPtr item = routableCurrentItem()) {
        return canPaintCurrentPreview(size, item);
    }
    return canPaintStoredFrame(size);
}

// For a committed highlighter stroke with the marker brush, prepareSubmission checks the stored
// frame once more even when needsPreflight_ is false.
bool BoardNativeInk::commitPreviewRequiresStoredPreflight() const {
    const BoardItemPtr& preview = commitState_.commitPreview();
    return preview && preview->asStroke() != nullptr && preview->tool() == ToolKind::highlighter &&
           preview->style()->brushKind() == BrushKind::marker;
}

// paintingActive_ becomes true only when a submit result is judged as paint, so the surface never
// gives up its ink before the host has answered.
bool BoardNativeInk::suppressionAllowed() const {
    return session()->backgroundMode() == BoardBackgroundMode::transparent &&
           !optimisticSuppressionDisabled_ && routingEligible(page_.viewport()) && paintingActive_;
}

bool BoardNativeInk::currentPreviewPaintable() {
    const BoardItemPtr item = routableCurrentItem();
    return item && !shouldDeferCurrentPreview(item) && suppressionAllowed() && framePaintable_;
}

// With a routable draft that is not deferred, the answer depends on the draft; in the other cases
// it depends on the stored frame alone. While a brush pen has a single sample, the layer can thus
// keep the stored ink as the surface shows the draft.
bool BoardNativeInk::hidesRoutableVellumInk() {
    const BoardItemPtr item = routableCurrentItem();
    if (item && !shouldDeferCurrentPreview(item)) {
        return paintingActive_ && currentPreviewPaintable();
    }
    return suppressionAllowed() && framePaintable_;
}

// The surface may be left empty only if it has neither a draft of its own to show nor a stored
// item that the split left to it.
bool BoardNativeInk::canFullySuppressVellumInk() {
    const BoardItemPtr& item = page_.draftItem();
    if (item && !canRouteAsPreview(item)) {
        return false;
    }
    return split().vellum->items().empty();
}

// When the layer hides its ink the surface gets just the remainder of the split; otherwise it gets
// the whole session. Passing a `hides` that does not match the frame would draw items twice or not
// at all.
BoardSessionPtr BoardNativeInk::sessionForVellumSurface(bool hides) {
    return hides ? split().vellum : session();
}

BoardItemPtr BoardNativeInk::currentItemForVellumSurface(bool hides) {
    // A draft takes precedence over a commit preview. It is withheld from the surface only when
    // the layer is painting it, so a deferred or refused draft stays visible.
    if (const BoardItemPtr& item = page_.draftItem()) {
        const bool nativePaintsIt = currentPreviewPaintable() && canRouteAsPreview(item);
        return nativePaintsIt ? nullptr : item;
    }
    const BoardItemPtr& preview = commitState_.commitPreview();
    // beginCommit passes on only items that were routable at that moment, so this covers one that
    // has stopped being routable since, for example after the viewport changed.
    if (hides && preview && !canRouteAsPreview(preview)) {
        return preview;
    }
    return nullptr;
}

// Makes the next canPaintCurrentPreview build and ask again. The per-item answers in
// itemPaintability_ are kept.
void BoardNativeInk::forgetCurrentPreviewPaintability() {
    currentPreviewSignature_.reset();
    currentPreviewPaintable_.reset();
}

void BoardNativeInk::start() {
    // Copied out of page_ so that the scheduler's callbacks can check it before they touch this
    // object.
    const std::function<bool()> alive = page_.alive;
    submissions_ = std::make_shared<NativeInkSubmissionController>(
        NativeInkSubmissionController::Callbacks{
            .clear =
                [this] {
                    // With no clear function on the host, the clear counts as done at once.
                    if (!bootstrap_->clearNativeInkFrame) {
                        return toolkit::Future<void>::ready({}, executor_);
                    }
                    // A failed clear leaves the layer as it was; the next frame replaces it.
                    return bootstrap_->clearNativeInkFrame()
                        .then([](bool) {})
                        .recover([](const std::exception_ptr&) {});
                },
            .prepare = [this] { return prepareSubmission(); },
            .submit =
                [this](const NativeInkFrame& frame) {
                    // With no submit function on the host, a default result is handed back and
                    // handled like a host answer.
                    if (!bootstrap_->submitNativeInkFrame) {
                        return toolkit::Future<NativeInkSubmitResult>::ready({}, executor_);
                    }
                    // A failing host answer is a refused frame, never an error in the page.
                    return bootstrap_->submitNativeInkFrame(frame).recover(failedSubmit);
                }},
        executor_);
    submitScheduler_ = std::make_unique<NativeInkSubmitScheduler>(
        NativeInkSubmitScheduler::Callbacks{.now = clock_,
                                            .onThrottleElapsed =
                                                [this, alive] {
                                                    // Forced, because the wait is already over: the
                                                    // submission goes out without asking canSubmitNow()
                                                    // again.
                                                    if (alive()) {
                                                        queueSubmitForCurrentState(true);
                                                    }
                                                },
                                            .onResync =
                                                [this, alive] {
                                                    // A re-sync is for committed ink. While an item is
                                                    // being drawn it is skipped, since the draft's own
                                                    // frames carry the stored items too.
                                                    if (alive() && !page_.draftItem()) {
                                                        queueSubmitForCurrentState();
                                                    }
                                                }},
        executor_);
}

// Both objects are made in start(), which must have run first.
void BoardNativeInk::dispose() {
    submissions_->dispose();
    submitScheduler_->dispose();
}

void BoardNativeInk::scheduleSubmitIfNeeded(QSizeF size) {
    if (!bootstrap_->nativeCompositorInk) {
        return;
    }
    // An item the native layer cannot draw keeps the whole frame with the surface while it is
    // drawn; nothing is sent until it is committed.
    const BoardItemPtr item = routableCurrentItem();
    if (page_.draftItem() && !item) {
        submitScheduler_->cancel();
        // The flags describe the stored items alone here. This path returns before
        // lastSubmitSignature_ is updated, so the signature still stands for the last state that
        // was considered for sending.
        framePaintable_ = canPaintStoredFrame(size);
        needsPreflight_ = !framePaintable_;
        return;
    }

    const BoardSession& current = *session();
    SettingsHash items;
    for (const BoardItemPtr& stored : current.items()) {
        items.add(stored);
    }
    SettingsHash signature;
    signature.add(current.visibility())
        .add(current.backgroundMode())
        .addHash(items.value())
        .add(size.width())
        .add(size.height())
        .add(item)
        .add(bootstrap_->nativeCompositorInk);
    // Nothing the layer would show has changed, so no submission is started. forceRefresh resets
    // the stored signature to get past this check.
    if (lastSubmitSignature_ == signature.value()) {
        return;
    }
    // Recorded before the outcome is known, so a frame the host refuses is not sent again after
    // every frame; retries come from the scheduler instead.
    lastSubmitSignature_ = signature.value();

    // The draft stays with the surface and is not sent yet; the flags follow the stored frame, so
    // ink the layer already paints can stay there.
    if (shouldDeferCurrentPreview(item)) {
        framePaintable_ = canPaintStoredFrame(size);
        needsPreflight_ = !framePaintable_;
        submitScheduler_->cancel();
        return;
    }

    const bool ownable = canOwnCurrentFrame(size);
    framePaintable_ = ownable;
    // The layer can draw the item by itself but not the whole frame with it, so painting goes back
    // to the surface. needsPreflight_ makes the next submission without a draft ask about the
    // stored frame first.
    if (item && !ownable) {
        needsPreflight_ = true;
        scheduleDeactivationPostFrame(paintingActive_);
        return;
    }
    if (commitState_.commitPreview()) {
        needsPreflight_ = !ownable;
        if (ownable) {
            // The committed item goes to the layer through the re-sync rather than at once, so
            // the surface keeps showing it until the host has taken it.
            submitScheduler_->schedule();
        } else {
            // The deactivation also drops the commit preview. The host is cleared only if the
            // layer is painting at this point.
            scheduleDeactivationPostFrame(paintingActive_);
        }
        return;
    }
    // Only a frame without a draft lowers the flag, because an answer about a draft does not
    // settle whether the stored frame alone can be painted.
    if (!item && ownable) {
        needsPreflight_ = false;
    }
    scheduleSubmitPostFrame();
}

void BoardNativeInk::scheduleSubmitPostFrame() {
    // Several requests before the frame ends share one callback, which submits the state as it is
    // when it runs.
    if (submitPostFrameScheduled_) {
        return;
    }
    submitPostFrameScheduled_ = true;
    frames_.addPostFrameCallback([this, alive = page_.alive] {
        if (!alive()) {
            return;
        }
        // Lowered before queueing, so a request made from then on can schedule the next callback.
        submitPostFrameScheduled_ = false;
        queueSubmitForCurrentState();
    });
}

void BoardNativeInk::queueSubmitForCurrentState(bool forceCurrent) {
    const BoardItemPtr item = routableCurrentItem();
    // Sending now would show the layer a board without the item being drawn, so nothing goes out
    // until the draft is committed or dropped.
    if (page_.draftItem() && !item) {
        return;
    }
    submitScheduler_->cancel();
    if (!routingEligible(page_.viewport())) {
        deactivatePainting(paintingActive_);
        return;
    }
    // Committed ink is not throttled: without a draft the request goes out at once and the draft's
    // submit state is reset.
    if (!item) {
        submitScheduler_->resetCurrentSubmit();
        submissions_->request();
        return;
    }
    if (forceCurrent) {
        submitScheduler_->markForcedSubmit();
        submissions_->request();
    } else if (submitScheduler_->canSubmitNow()) {
        submissions_->request();
    } else {
        // Stays pending: the throttle timer queues it again when the 16 ms are up.
        submissions_->request(true);
    }
}

// Handed to the submission controller as its prepare step, so it looks at the board afresh instead
// of relying on what held when the request was made. nullopt means there is nothing to send.
std::optional<NativeInkSubmission> BoardNativeInk::prepareSubmission() {
    if (!page_.alive()) {
        return std::nullopt;
    }
    if (!routingEligible(page_.viewport())) {
        // Clears the host even if paintingActive_ is false, unlike the same check in
        // queueSubmitForCurrentState.
        deactivatePainting(true);
        return std::nullopt;
    }
    const BoardItemPtr item = routableCurrentItem();
    // The last answer may have been about a draft or may have been a refusal, so the stored frame
    // is checked before it is sent.
    if (!item && (commitPreviewRequiresStoredPreflight() || needsPreflight_)) {
        const bool ownable = canOwnCurrentFrame(page_.viewport());
        framePaintable_ = ownable;
        if (!ownable) {
            needsPreflight_ = true;
            // Has to come before deactivatePainting, which drops the preview too but asks for a
            // rebuild only if painting was active. The other way round, a preview could go away
            // without the surface being redrawn.
            clearCommitPreview();
            deactivatePainting(paintingActive_);
            return std::nullopt;
        }
        needsPreflight_ = false;
    }
    // The composer gets only the layer's part of the split; passing the whole session would make
    // the layer draw items the surface also draws.
    NativeInkFrame frame = frameComposer_.compose({
        .now = now(),
        .currentItem = item,
        .width = page_.viewport().width(),
        .height = page_.viewport().height(),
        .laserTrailLifetime = page_.laserTrailLifetime(),
        .fadingInkLifetime = page_.fadingInkLifetime(),
        .nativeSession = split().native,
    });
    // Remembered with the frame, since the draft may have been committed by the time the host
    // answers.
    const bool hasItem = item != nullptr;
    return NativeInkSubmission{
        .frame = std::move(frame),
        .onResult = [this, alive = page_.alive, hasItem](const NativeInkSubmitResult& result) {
            if (alive()) {
                handleSubmitResult(result, hasItem);
            }
        }};
}

// Every answer is recorded first and then judged against the current flags. Accepted frames move
// the ink to the layer, retained ones are retried, and a fallback gives the ink back to the
// surface.
void BoardNativeInk::handleSubmitResult(const NativeInkSubmitResult& result,
                                        bool frameHasCurrentItem) {
    recordSubmit(result, frameHasCurrentItem);
    const NativeInkSubmitDisposition disposition = NativeInkCommitState::disposition(
        result, framePaintable_, frameHasCurrentItem, paintingActive_);
    const bool disable = NativeInkSubmitPolicy::shouldDisableOptimisticSuppressionAfterSubmit(
        result.reasonCode, result.nativePainting);
    switch (disposition) {
        case NativeInkSubmitDisposition::paint:
            // The steady state while drawing: the layer already paints and no commit is waiting,
            // so there is no rebuild for each accepted frame.
            if (paintingActive_ && !optimisticSuppressionDisabled_ &&
                !commitState_.commitPreview()) {
                commitState_.resetRetries();
                return;
            }
            // The first accepted frame, or the one that confirms a commit. The rebuild lets the
            // surface stop drawing what the layer now shows.
            paintingActive_ = true;
            optimisticSuppressionDisabled_ = false;
            commitState_.resetRetries();
            commitState_.clearPreview();
            requestRebuild();
            return;
        case NativeInkSubmitDisposition::retainFrame:
            setOptimisticSuppressionDisabled(false);
            // The layer keeps its earlier frame while the re-sync tries again. Once the commit
            // state allows no more retries, the preview is given up.
            if (commitState_.registerRejectionAndShouldRetry()) {
                submitScheduler_->schedule();
            } else {
                clearCommitPreview();
            }
            return;
        case NativeInkSubmitDisposition::fallback:
            // If this turns suppression off, canOwnCurrentFrame answers false until a later result
            // or forceRefresh turns it on again.
            setOptimisticSuppressionDisabled(disable);
            clearCommitPreview();
            // What the layer may still show is stale once the surface paints again.
            deactivatePainting(result.submitted || paintingActive_);
            return;
    }
}

void BoardNativeInk::recordSubmit(const NativeInkSubmitResult& result, bool frameHasCurrentItem) {
    // The native layer never draws the cursor halo: the effects layer does.
    DiagnosticProperties properties{
        {"submitted", result.submitted},       {"nativePainting", result.nativePainting},
        {"commandCount", result.commandCount}, {"preview", frameHasCurrentItem},
        {"cursorHaloRequested", false},        {"cursorHaloDrawn", false},
        {"cursorHaloOnlyFrame", false}};
    for (const auto& entry : result.diagnostics) {
        properties.insert(entry);
    }
    if (result.reasonCode) {
        properties.emplace("reasonCode", *result.reasonCode);
    }
    if (result.reasonMessage) {
        properties.emplace("reasonMessage", *result.reasonMessage);
    }
    // A frame that was submitted but not painted natively is still recorded as a warning.
    page_.record(DiagnosticEvent(
        DiagnosticCategory::overlayCompositor, "overlay_compositor.ink_frame_submit",
        result.nativePainting ? DiagnosticSeverity::info : DiagnosticSeverity::warning, now(),
        std::move(properties)));
}

// Puts the exchange back to the surface painting everything. lastSubmitSignature_ is left alone,
// so an unchanged board does not by itself start a new submission after the next frame.
void BoardNativeInk::deactivatePainting(bool clearHost) {
    submitScheduler_->cancel();
    commitState_.clearPreview();
    commitState_.resetRetries();
    forgetCurrentPreviewPaintability();
    if (paintingActive_) {
        paintingActive_ = false;
        requestRebuild();
    }
    if (clearHost) {
        submissions_->clear();
    }
}

// clearHost is fixed when this is called, not when the callback runs. Calls are not merged, but a
// second run finds painting already off and asks for no further rebuild.
void BoardNativeInk::scheduleDeactivationPostFrame(bool clearHost) {
    frames_.addPostFrameCallback([this, alive = page_.alive, clearHost] {
        if (alive()) {
            deactivatePainting(clearHost);
        }
    });
}

void BoardNativeInk::clearCommitPreview() {
    // Cancelled even when there is no preview, so a pending re-sync is dropped in either case.
    submitScheduler_->cancel();
    if (commitState_.commitPreview()) {
        commitState_.clearPreview();
        requestRebuild();
    }
}

void BoardNativeInk::setOptimisticSuppressionDisabled(bool value) {
    // A rebuild is requested only on a real change, so repeated answers of the same sort do not
    // keep producing frames.
    if (optimisticSuppressionDisabled_ != value) {
        optimisticSuppressionDisabled_ = value;
        requestRebuild();
    }
}

void BoardNativeInk::beginCommit(const BoardItemPtr& committed) {
    if (!bootstrap_->nativeCompositorInk) {
        return;
    }
    // An item the layer cannot route begins the commit with null, which leaves no preview waiting
    // for a confirmation.
    commitState_.begin(committed && canRouteAsPreview(committed) ? committed : nullptr);
}

void BoardNativeInk::forceRefresh() {
    if (!bootstrap_->nativeCompositorInk) {
        return;
    }
    // Drops what earlier answers left behind, so an old refusal does not hold back the new board.
    // The per-item answers stay, as their signatures already cover viewport and style.
    submitScheduler_->cancel();
    lastSubmitSignature_.reset();
    optimisticSuppressionDisabled_ = false;
    needsPreflight_ = false;
    forgetCurrentPreviewPaintability();
    scheduleSubmitPostFrame();
}

}  // namespace corvane
