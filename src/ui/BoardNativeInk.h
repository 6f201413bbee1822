#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QSizeF>

#include "app/controllers/NativeInkCommitState.h"
#include "app/controllers/NativeInkFrameComposer.h"
#include "app/controllers/NativeInkSubmissionController.h"
#include "app/controllers/NativeInkSubmitScheduler.h"
#include "app/runtime/AppBootstrap.h"
#include "board/BoardSession.h"
#include "time/Instant.h"
#include "toolkit/async/Executor.h"
#include "ui/FrameScheduler.h"
#include "ui/NativeInkSplitCache.h"

namespace corvane {

// The board's ink on the host's native ink layer. It parts the ink between that layer and the
// in-app surface, so that each item is drawn exactly once, and runs the cycle that keeps the layer
// in step with the board: after each frame it decides whether the layer must see the board again,
// sends at most one frame per 16 ms while a stroke is drawn, and follows the host's answer.
class BoardNativeInk {
  public:
    // What it reads of the board page. Every call is answered from the page's current state.
    struct Page {
        std::function<const BoardSessionPtr&()> session;
        // The item being drawn, null while none is.
        std::function<const BoardItemPtr&()> draftItem;
        // The overlay window's logical size.
        std::function<QSizeF()> viewport;
        std::function<Duration()> laserTrailLifetime;
        std::function<Duration()> fadingInkLifetime;
        std::function<void(const DiagnosticEvent&)> record;
        // False once the page is being torn down; late answers change nothing then.
        std::function<bool()> alive;
    };

    // `executor` and `frames` must outlive it; `clock` is the page's local time.
    BoardNativeInk(std::shared_ptr<const AppBootstrap> bootstrap, toolkit::Executor& executor,
                   std::function<Instant()> clock, FrameScheduler& frames, Page page);

    // Starts and ends the exchange with the host.
    void start();
    void dispose();

    // Whether the layer paints the board's ink now, whether the in-app surface keeps painting
    // until the host confirms, the last answer whether the layer could paint the current frame,
    // and the committed item still waiting for the host's confirmation.
    bool paintingActive() const { return paintingActive_; }
    bool optimisticSuppressionDisabled() const { return optimisticSuppressionDisabled_; }
    bool framePaintable() const { return framePaintable_; }
    bool needsPreflight() const { return needsPreflight_; }
    const NativeInkCommitState& commitState() const { return commitState_; }

    // What the in-app surface paints of a frame. `hides` is whether the layer hides the ink it
    // can route; the surface is left nothing at all when it can fully suppress too.
    bool hidesRoutableVellumInk();
    bool canFullySuppressVellumInk();
    BoardSessionPtr sessionForVellumSurface(bool hides);
    BoardItemPtr currentItemForVellumSurface(bool hides);

    // After each frame: whether the layer must see the board again.
    void scheduleSubmitIfNeeded(QSizeF size);
    void clearCommitPreview();
    void deactivatePainting(bool clearHost);
    // A drawn item was committed: it stays on screen until the host confirms it.
    void beginCommit(const BoardItemPtr& committed);
    // After the board was shown, cleared or loaded, or the display or its pixel ratio changed:
    // the layer gets the whole board again.
    void forceRefresh();

  private:
    const BoardSessionPtr& session() const { return page_.session(); }
    Instant now() const { return clock_(); }
    void requestRebuild() { frames_.scheduleFrame(); }

    // Which items the layer paints and what the surface still paints. The answers are cached:
    // they are asked several times per frame and each one builds the frame's render commands.
    bool routingEligible(QSizeF size) const;
    bool canPaintSingleItem(const BoardItemPtr& item, bool asPreview);
    bool canRouteItem(const BoardItemPtr& item) { return canPaintSingleItem(item, false); }
    bool canRouteAsPreview(const BoardItemPtr& item) { return canPaintSingleItem(item, true); }
    // The stored items parted between the layer and the surface for the current session and
    // viewport.
    const NativeInkFrameComposer::Split& split() {
        return splitCache_.of(session(), page_.viewport());
    }
    BoardItemPtr routableCurrentItem();
    static bool shouldDeferCurrentPreview(const BoardItemPtr& item);
    bool canPaintCommands(const BoardSession& frameSession, const BoardItemPtr& currentItem);
    bool canPaintStoredFrame(QSizeF size);
    std::size_t currentPreviewSignature(QSizeF size, const BoardItemPtr& item) const;
    bool canPaintCurrentPreview(QSizeF size, const BoardItemPtr& item);
    bool canOwnCurrentFrame(QSizeF size);
    bool commitPreviewRequiresStoredPreflight() const;
    bool suppressionAllowed() const;
    bool currentPreviewPaintable();
    void forgetCurrentPreviewPaintability();

    // The submission cycle.
    void scheduleSubmitPostFrame();
    void queueSubmitForCurrentState(bool forceCurrent = false);
    std::optional<NativeInkSubmission> prepareSubmission();
    void handleSubmitResult(const NativeInkSubmitResult& result, bool frameHasCurrentItem);
    void recordSubmit(const NativeInkSubmitResult& result, bool frameHasCurrentItem);
    void scheduleDeactivationPostFrame(bool clearHost);
    void setOptimisticSuppressionDisabled(bool value);

    std::shared_ptr<const AppBootstrap> bootstrap_;
    toolkit::Executor& executor_;
    std::function<Instant()> clock_;
    FrameScheduler& frames_;
    Page page_;

    bool paintingActive_ = false;
    bool optimisticSuppressionDisabled_ = false;
    bool framePaintable_ = false;
    bool needsPreflight_ = false;
    // Item answers are kept for the page's life under signatures that leave out geometry, so a
    // growing stroke keeps its answer.
    std::map<std::size_t, bool> itemPaintability_;
    std::optional<std::size_t> currentPreviewSignature_;
    std::optional<bool> currentPreviewPaintable_;
    BoardSessionPtr paintabilitySession_;
    std::optional<QSizeF> paintabilityViewport_;
    std::optional<bool> storedFramePaintable_;
    std::optional<std::size_t> lastSubmitSignature_;
    bool submitPostFrameScheduled_ = false;
    NativeInkCommitState commitState_;
    NativeInkFrameComposer frameComposer_;
    std::shared_ptr<NativeInkSubmissionController> submissions_;
    std::unique_ptr<NativeInkSubmitScheduler> submitScheduler_;
    // Frames that change neither the session nor the viewport hand the surface and the layer the
    // same parts again.
    NativeInkSplitCache splitCache_{
        [this](const BoardItemPtr& item) { return canRouteItem(item); }};
};

}  // namespace corvane
