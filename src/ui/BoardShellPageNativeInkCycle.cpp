// The board page's cycle with the host's native ink layer: after each frame it decides whether
// the layer must see the board again, sends at most one frame per 16 ms while a stroke is drawn,
// and follows the host's answer: the layer takes over the painting, the committed item is sent
// again, or the in-app surface paints everything again.
#include <exception>

#include "app/controllers/NativeInkSubmitPolicy.h"
#include "settings/SettingsHash.h"
#include "ui/BoardShellPage.h"

namespace corvane {

namespace {

// Turns an exception from the host into an ordinary result, which then takes the same path as a
// refused frame. The exception is thrown again only to reach its message; one that is not a
// std::exception gets a fixed text.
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

// Sets up the two helpers of the cycle: the controller clears, prepares and submits frames, and
// the scheduler decides when. It has to run before the other methods here, which use both without
// checking for null.
void BoardShellPage::createNativeInkSubmission() {
    // Expires with the page, so the scheduler's timers can tell that it is gone before they touch
    // it.
    const std::weak_ptr<BoardShellPage*> weak = life_;
    nativeInkSubmissions_ = std::make_shared<NativeInkSubmissionController>(
        NativeInkSubmissionController::Callbacks{
            .clear =
                [this] {
                    // A host without this function gets a future that is already complete, so the
                    // controller has one path for both kinds of host.
                    if (!bootstrap_->clearNativeInkFrame) {
                        return toolkit::Future<void>::ready({}, executor_);
                    }
                    // A failed clear leaves the layer as it was; the next frame replaces it.
                    return bootstrap_->clearNativeInkFrame()
                        .then([](bool) {})
                        .recover([](const std::exception_ptr&) {});
                },
            .prepare = [this] { return prepareNativeInkSubmission(); },
            .submit =
                [this](const NativeInkFrame& frame) {
                    // As with clearing, a missing host function is answered with a default result
                    // instead of a special case.
                    if (!bootstrap_->submitNativeInkFrame) {
                        return toolkit::Future<NativeInkSubmitResult>::ready({}, executor_);
                    }
                    // A failing host answer is a refused frame, never an error in the page.
                    return bootstrap_->submitNativeInkFrame(frame).recover(failedSubmit);
                }},
        executor_);
    nativeInkSubmitScheduler_ = std::make_unique<NativeInkSubmitScheduler>(
        NativeInkSubmitScheduler::Callbacks{.now = clock_,
                                            .onThrottleElapsed =
                                                [this, weak] {
                                                    // Forced, because the waiting time is already over;
                                                    // the pending frame must go out and not be throttled
                                                    // again.
                                                    if (!weak.expired()) {
                                                        queueNativeInkSubmitForCurrentState(true);
                                                    }
                                                },
                                            .onResync =
                                                [this, weak] {
                                                    // The re-sync is for a finished item. While
                                                    // something is being drawn, the draft's own frames
                                                    // bring the layer up to date.
                                                    if (!weak.expired() && !drawingDraft_.item()) {
                                                        queueNativeInkSubmitForCurrentState();
                                                    }
                                                }},
        executor_);
}

void BoardShellPage::disposeNativeInkSubmission() {
    nativeInkSubmissions_->dispose();
    nativeInkSubmitScheduler_->dispose();
}

// Checks in turn for a draft the layer cannot draw, a board that has not changed, a preview to
// defer, a frame the layer cannot own and a waiting committed item. Only what passes all of these
// is sent after the frame.
void BoardShellPage::scheduleNativeInkSubmitIfNeeded(QSizeF size) {
    if (!bootstrap_->nativeCompositorInk) {
        return;
    }
    // An item the native layer cannot draw keeps the whole frame with the surface while it is
    // drawn; nothing is sent until it is committed.
    const BoardItemPtr item = nativeInkRoutableCurrentItem();
    if (drawingDraft_.item() && !item) {
        nativeInkSubmitScheduler_->cancel();
        // Judged on the stored items alone, without the draft. A negative answer asks for a new
        // check before the next frame that has no draft.
        nativeInkFramePaintable_ = canNativeInkPaintStoredFrame(size);
        nativeInkNeedsPreflight_ = !nativeInkFramePaintable_;
        return;
    }

    const BoardSession& current = *session();
    SettingsHash items;
    for (const BoardItemPtr& stored : current.items()) {
        items.add(stored);
    }
    // Covers what a frame depends on here: visibility, background, stored items, size and draft. A
    // change from 800 x 600 to 800 x 601 is enough to give a new signature.
    SettingsHash signature;
    signature.add(current.visibility())
        .add(current.backgroundMode())
        .addHash(items.value())
        .add(size.width())
        .add(size.height())
        .add(item)
        .add(bootstrap_->nativeCompositorInk);
    // Rebuilds requested after a host answer lead back here. Without this check, each could send
    // the same board again and bring another answer. forceNativeInkRefresh resets the signature to
    // get past it.
    if (lastNativeInkSubmitSignature_ == signature.value()) {
        return;
    }
    // Stored before the cases below, so a state that was deferred or turned down is not examined
    // again until something in it changes.
    lastNativeInkSubmitSignature_ = signature.value();

    // A deferred preview stays with the surface: nothing is sent, and a timer left from an earlier
    // state is stopped.
    if (shouldDeferNativeCurrentPreview(item)) {
        nativeInkFramePaintable_ = canNativeInkPaintStoredFrame(size);
        nativeInkNeedsPreflight_ = !nativeInkFramePaintable_;
        nativeInkSubmitScheduler_->cancel();
        return;
    }

    const bool ownable = canNativeInkOwnCurrentFrame(size);
    nativeInkFramePaintable_ = ownable;
    // The layer cannot own the frame with this draft, so painting goes back to the surface after
    // the current frame. The host is cleared only if the layer was painting.
    if (item && !ownable) {
        nativeInkNeedsPreflight_ = true;
        scheduleNativeInkDeactivationPostFrame(nativeInkPaintingActive_);
        return;
    }
    if (nativeInkCommitState_.commitPreview()) {
        nativeInkNeedsPreflight_ = !ownable;
        if (ownable) {
            // The committed item goes to the layer through the re-sync rather than at once, so
            // the surface keeps showing it until the host has taken it.
            nativeInkSubmitScheduler_->schedule();
        } else {
            scheduleNativeInkDeactivationPostFrame(nativeInkPaintingActive_);
        }
        return;
    }
    // The check has just succeeded for the stored items, so prepareNativeInkSubmission need not
    // repeat it.
    if (!item && ownable) {
        nativeInkNeedsPreflight_ = false;
    }
    scheduleNativeInkSubmitPostFrame();
}

// Several requests before the next frame end in one callback. The flag is reset before queueing,
// so a request made from there on can schedule the following frame.
void BoardShellPage::scheduleNativeInkSubmitPostFrame() {
    if (nativeInkSubmitPostFrameScheduled_) {
        return;
    }
    nativeInkSubmitPostFrameScheduled_ = true;
    frames_.addPostFrameCallback([this, weak = std::weak_ptr<BoardShellPage*>(life_)] {
        if (weak.expired()) {
            return;
        }
        nativeInkSubmitPostFrameScheduled_ = false;
        queueNativeInkSubmitForCurrentState();
    });
}

// Sends the state as it is when called. The force flag matters only for a frame with a draft,
// since frames without one are not throttled.
void BoardShellPage::queueNativeInkSubmitForCurrentState(bool forceCurrent) {
    const BoardItemPtr item = nativeInkRoutableCurrentItem();
    // Checked again because the draft may have started or changed since this call was scheduled.
    if (drawingDraft_.item() && !item) {
        return;
    }
    // This call decides anew what happens next, so an older timer must not fire as well.
    nativeInkSubmitScheduler_->cancel();
    if (!nativeInkRoutingEligible(viewportSize_)) {
        deactivateNativeInkPainting(nativeInkPaintingActive_);
        return;
    }
    // The 16 ms limit applies to strokes in progress. Without one, its state is reset and the
    // stored board is requested directly.
    if (!item) {
        nativeInkSubmitScheduler_->resetCurrentSubmit();
        nativeInkSubmissions_->request();
        return;
    }
    if (forceCurrent) {
        nativeInkSubmitScheduler_->markForcedSubmit();
        nativeInkSubmissions_->request();
    } else if (nativeInkSubmitScheduler_->canSubmitNow()) {
        nativeInkSubmissions_->request();
    } else {
        // Stays pending: the throttle timer queues it again when the 16 ms are up.
        nativeInkSubmissions_->request(true);
    }
}

// The controller calls this when it is ready for a frame, so everything is read again here and not
// taken from the time of the request. No value means there is nothing to send.
std::optional<NativeInkSubmission> BoardShellPage::prepareNativeInkSubmission() {
    if (!mounted()) {
        return std::nullopt;
    }
    // The viewport or session may have stopped qualifying while the request waited. The host is
    // cleared here even if the layer was not painting.
    if (!nativeInkRoutingEligible(viewportSize_)) {
        deactivateNativeInkPainting(true);
        return std::nullopt;
    }
    const BoardItemPtr item = nativeInkRoutableCurrentItem();
    // A frame without a draft is checked again if a committed item awaits the layer or an earlier
    // check failed. If the layer still cannot own it, the preview is dropped and the surface
    // paints; otherwise the mark is removed and the frame is sent.
    if (!item && (nativeInkCommitPreviewRequiresStoredPreflight() || nativeInkNeedsPreflight_)) {
        const bool ownable = canNativeInkOwnCurrentFrame(viewportSize_);
        nativeInkFramePaintable_ = ownable;
        if (!ownable) {
            nativeInkNeedsPreflight_ = true;
            clearNativeInkCommitPreview();
            deactivateNativeInkPainting(nativeInkPaintingActive_);
            return std::nullopt;
        }
        nativeInkNeedsPreflight_ = false;
    }
    NativeInkFrame frame = nativeInkFrameComposer_.compose({
        .now = now(),
        .currentItem = item,
        .width = viewportSize_.width(),
        .height = viewportSize_.height(),
        .laserTrailLifetime = laserTrailLifetime_,
        .fadingInkLifetime = fadingInkLifetime_,
        .nativeSession = nativeInkSplit().native,
    });
    // Remembered for the answer: by the time it arrives the draft may be committed, and the result
    // must be judged by the frame that was sent.
    const bool hasItem = item != nullptr;
    return NativeInkSubmission{.frame = std::move(frame),
                               .onResult = [this, weak = std::weak_ptr<BoardShellPage*>(life_),
                                            hasItem](const NativeInkSubmitResult& result) {
                                   if (!weak.expired()) {
                                       handleNativeInkSubmitResult(result, hasItem);
                                   }
                               }};
}

// The disposition is worked out from the flags as they were before the answer, so it must be
// computed before the cases below change them.
void BoardShellPage::handleNativeInkSubmitResult(const NativeInkSubmitResult& result,
                                                 bool frameHasCurrentItem) {
    recordNativeInkSubmit(result, frameHasCurrentItem);
    const NativeInkSubmitDisposition disposition = NativeInkCommitState::disposition(
        result, nativeInkFramePaintable_, frameHasCurrentItem, nativeInkPaintingActive_);
    const bool disable = NativeInkSubmitPolicy::shouldDisableOptimisticSuppressionAfterSubmit(
        result.reasonCode, result.nativePainting);
    switch (disposition) {
        case NativeInkSubmitDisposition::paint:
            // The usual answer during a stroke: the layer is already painting and nothing is left
            // to hand over, so no rebuild is needed for each frame.
            if (nativeInkPaintingActive_ && !nativeInkOptimisticSuppressionDisabled_ &&
                !nativeInkCommitState_.commitPreview()) {
                nativeInkCommitState_.resetRetries();
                return;
            }
            // The layer takes over here. Clearing the preview and rebuilding make the surface stop
            // showing what the host now paints.
            nativeInkPaintingActive_ = true;
            nativeInkOptimisticSuppressionDisabled_ = false;
            nativeInkCommitState_.resetRetries();
            nativeInkCommitState_.clearPreview();
            requestRebuild();
            return;
        case NativeInkSubmitDisposition::retainFrame:
            setNativeInkOptimisticSuppressionDisabled(false);
            // The frame is sent again through the scheduler until the allowed retries are used up;
            // then the preview is given up.
            if (nativeInkCommitState_.registerRejectionAndShouldRetry()) {
                nativeInkSubmitScheduler_->schedule();
            } else {
                clearNativeInkCommitPreview();
            }
            return;
        case NativeInkSubmitDisposition::fallback:
            // The policy decides from the reason code and the painting flag whether suppression
            // stays off after this refusal.
            setNativeInkOptimisticSuppressionDisabled(disable);
            clearNativeInkCommitPreview();
            // What the layer may still show is stale once the surface paints again.
            deactivateNativeInkPainting(result.submitted || nativeInkPaintingActive_);
            return;
    }
}

// The reasons are added only if the result has them. An event is a warning whenever the layer did
// not paint, even if the frame was submitted.
void BoardShellPage::recordNativeInkSubmit(const NativeInkSubmitResult& result,
                                           bool frameHasCurrentItem) {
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
    record(DiagnosticEvent(
        DiagnosticCategory::overlayCompositor, "overlay_compositor.ink_frame_submit",
        result.nativePainting ? DiagnosticSeverity::info : DiagnosticSeverity::warning, now(),
        std::move(properties)));
}

// Gives the painting back to the surface and drops what belonged to the handover: timers, preview,
// retries and the preview's paintability. It may be called when the layer is not painting; then no
// rebuild is requested, and the host is still cleared if asked.
void BoardShellPage::deactivateNativeInkPainting(bool clearHost) {
    nativeInkSubmitScheduler_->cancel();
    nativeInkCommitState_.clearPreview();
    nativeInkCommitState_.resetRetries();
    forgetCurrentPreviewPaintability();
    if (nativeInkPaintingActive_) {
        nativeInkPaintingActive_ = false;
        requestRebuild();
    }
    if (clearHost) {
        nativeInkSubmissions_->clear();
    }
}

// The clear flag is fixed when this is called, so it reflects whether the layer was painting at
// that time and not after the frame.
void BoardShellPage::scheduleNativeInkDeactivationPostFrame(bool clearHost) {
    frames_.addPostFrameCallback([this, weak = std::weak_ptr<BoardShellPage*>(life_), clearHost] {
        if (!weak.expired()) {
            deactivateNativeInkPainting(clearHost);
        }
    });
}

// The timer is stopped even without a preview, since a retry of a frame may still be waiting. A
// rebuild is needed only if a preview was showing.
void BoardShellPage::clearNativeInkCommitPreview() {
    nativeInkSubmitScheduler_->cancel();
    if (nativeInkCommitState_.commitPreview()) {
        nativeInkCommitState_.clearPreview();
        requestRebuild();
    }
}

// Rebuilds only on a real change, so repeated answers with the same outcome do not cause extra
// frames.
void BoardShellPage::setNativeInkOptimisticSuppressionDisabled(bool value) {
    if (nativeInkOptimisticSuppressionDisabled_ != value) {
        nativeInkOptimisticSuppressionDisabled_ = value;
        requestRebuild();
    }
}

// An item that is missing or that the layer cannot preview starts the commit with null, so no
// preview is kept for it.
void BoardShellPage::beginNativeInkCommit(const BoardItemPtr& committed) {
    if (!bootstrap_->nativeCompositorInk) {
        return;
    }
    nativeInkCommitState_.begin(committed && canRouteItemAsNativePreview(committed) ? committed
                                                                                    : nullptr);
}

// Forgets the last signature and the earlier verdicts, so the board is sent again even if nothing
// in it changed. The submit still waits for the next frame and joins one that is already
// scheduled.
void BoardShellPage::forceNativeInkRefresh() {
    if (!bootstrap_->nativeCompositorInk) {
        return;
    }
    nativeInkSubmitScheduler_->cancel();
    lastNativeInkSubmitSignature_.reset();
    nativeInkOptimisticSuppressionDisabled_ = false;
    nativeInkNeedsPreflight_ = false;
    forgetCurrentPreviewPaintability();
    scheduleNativeInkSubmitPostFrame();
}

}  // namespace corvane
