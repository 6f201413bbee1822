/*
 * Manages a native ink view and reports its state, while refusing the frames submitted to it.
 * initialize, resize, clear and dispose update the view and the flags, which state copies into a
 * map. The submit methods only return an error; recordSubmitFailure turns such an error into
 * stored reasons, and submitFailure turns it into a HostFailure. Several methods call others that
 * write rendererReason_ as well, so the last write decides what state shows, and the order of
 * steps matters.
 */
#include "host/NativeInkRenderTargetOwner.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane::host {

namespace {

constexpr double kMinimumDpiScale = 0.25;
constexpr std::string_view kNotInitializedMessage =
    "macOS native ink render target is not initialized.";
// Until the layer draws submitted frames, it refuses them the way it refuses a frame it does
// not draw, and the App keeps painting its ink itself.
constexpr std::string_view kDrawingUnavailableMessage =
    "Native ink command drawing is not implemented yet.";

// Raises zero, negative and very small scales to the minimum: 0.1 becomes 0.25, while 2.0 stays.
// There is no upper limit.
double clampedScale(double dpiScale) {
    return std::max(dpiScale, kMinimumDpiScale);
}

}  // namespace

// Can be called again: a view already held is reused. With a null parent and no earlier view,
// initialized_ still becomes true, but submissions go on getting the not-initialized error.
void NativeInkRenderTargetOwner::initialize(std::string displayId, const Rect& bounds,
                                            double dpiScale, NativeInkViewParent* parent) {
    displayId_ = std::move(displayId);
    bounds_ = bounds;
    dpiScale_ = clampedScale(dpiScale);
    ensureView(parent);
    // On a first call initialized_ is still false, so resize skips its invalidation step. On a
    // repeated call that step runs, and the lines below replace the reason it leaves.
    resize(bounds, dpiScale, parent);
    initialized_ = true;
    visible_ = true;
    if (view_) {
        view_->setHidden(false);
    }
    clear();
    // Has to follow clear, which stores a reason of its own.
    rendererReason_ = Reason{"macos_blank_layer_ready",
                             "macOS native render target is ready but command drawing is not "
                             "implemented yet."};
}

void NativeInkRenderTargetOwner::resize(const Rect& bounds, double dpiScale,
                                        NativeInkViewParent* parent) {
    bounds_ = bounds;
    dpiScale_ = clampedScale(dpiScale);
    ensureView(parent);
    if (view_) {
        // With a parent the view fills the parent's bounds, whatever size was passed. Without one,
        // a view held from earlier is placed at 0,0 with a size of at least 1 by 1: -300 by 0
        // becomes 300 by 1. bounds_ keeps the values as passed, and state reports those.
        view_->setFrame(parent != nullptr ? parent->bounds()
                                          : Rect{0, 0, std::max(std::abs(bounds.width), 1.0),
                                                 std::max(std::abs(bounds.height), 1.0)});
        view_->setContentsScale(dpiScale_);
        view_->clearContents();
    }
    if (initialized_) {
        // The clear and commit flags keep their values here; only the drawing result and the
        // figures of the last submission are reset.
        commandDrawingSucceeded_ = false;
        resetSubmission();
        rendererReason_ = Reason{"macos_native_ink_cache_invalidated",
                                 "macOS native ink cache was invalidated after resize or display "
                                 "change."};
    }
}

void NativeInkRenderTargetOwner::setVisible(bool visible) {
    visible_ = visible;
    if (view_) {
        view_->setHidden(!visible);
    }
}

// Neither argument is read and no member changes, so the counts in state do not move with a
// submission.
std::optional<NativeInkRenderTargetError> NativeInkRenderTargetOwner::submitFrame(
    std::int64_t /*sequence*/, const toolkit::List& /*commands*/) {
    return refuseUntilDrawable();
}

std::optional<NativeInkRenderTargetError> NativeInkRenderTargetOwner::submitCommands(
    const toolkit::List& /*commands*/) {
    return refuseUntilDrawable();
}

std::optional<NativeInkRenderTargetError> NativeInkRenderTargetOwner::refuseUntilDrawable() const {
    // The view is tested as well as the flag, because initialize can finish without one when the
    // parent is null or creates no view.
    if (!initialized_ || !view_) {
        return NativeInkRenderTargetError::notInitialized();
    }
    return NativeInkRenderTargetError::unsupported(std::string(kDrawingUnavailableMessage));
}

// Besides emptying the view, this wipes parserReason_ and the counts through setFlags and replaces
// rendererReason_. A caller with its own reasons to store must do so afterwards.
void NativeInkRenderTargetOwner::clear() {
    if (view_) {
        view_->setContentsScale(dpiScale_);
        view_->clearContents();
    }
    setFlags(true, true);
    rendererReason_ =
        Reason{"macos_native_ink_cleared", "macOS native ink render target was cleared."};
}

// Display id, bounds and scale are kept, so state goes on reporting the last geometry. A later
// initialize with a parent asks it for a new view.
void NativeInkRenderTargetOwner::dispose() {
    view_.reset();
    initialized_ = false;
    visible_ = false;
    setFlags(false, false);
    rendererReason_ =
        Reason{"macos_blank_layer_disposed", "macOS native render target has been disposed."};
}

void NativeInkRenderTargetOwner::recordSubmitFailure(const NativeInkRenderTargetError& error) {
    // Comes first because it would otherwise erase the two reasons stored below.
    clear();
    using Kind = NativeInkRenderTargetError::Kind;
    switch (error.kind) {
        case Kind::invalidConfig:
            parserReason_ = Reason{"invalidConfig", error.message};
            break;
        case Kind::unsupported:
            parserReason_ = Reason{"unsupported", error.message};
            break;
        case Kind::invalidPayload:
        case Kind::unsupportedPayload:
            // Payload errors bring their own, more specific code; the other kinds get a fixed one.
            parserReason_ = Reason{error.reasonCode, error.message};
            break;
        case Kind::notInitialized:
            parserReason_ = Reason{"temporarilyUnavailable", std::string(kNotInitializedMessage)};
            break;
    }
    // The dereference relies on each case above having set parserReason_, which clear has just
    // emptied. A new kind needs a case that sets it too.
    rendererReason_ = Reason{"macos_processed_ink_submit_failed", parserReason_->message};
}

HostFailure NativeInkRenderTargetOwner::submitFailure(const NativeInkRenderTargetError& error,
                                                      std::string_view operation) {
    HostFailure failure;
    failure.service = "overlayCompositor";
    failure.operation = std::string(operation);
    failure.recoverable = true;
    failure.message = error.message;
    failure.capability = std::string(capability::kDegraded);
    using Kind = NativeInkRenderTargetError::Kind;
    // The payload kinds are folded into the two general codes, so reasonCode is not passed on
    // here; recordSubmitFailure is what keeps it. Only notInitialized replaces the capability and
    // message set above.
    switch (error.kind) {
        case Kind::invalidConfig:
        case Kind::invalidPayload:
            failure.code = "invalidConfig";
            break;
        case Kind::unsupported:
        case Kind::unsupportedPayload:
            failure.code = "unsupported";
            break;
        case Kind::notInitialized:
            failure.code = "temporarilyUnavailable";
            failure.capability = std::string(capability::kTemporarilyUnavailable);
            failure.message = std::string(kNotInitializedMessage);
            break;
    }
    return failure;
}

toolkit::Map NativeInkRenderTargetOwner::state(toolkit::Value windowState,
                                               std::int64_t interactiveRegionCount) const {
    const auto code = [](const std::optional<Reason>& reason, std::string_view fallback) {
        return reason ? reason->code : std::string(fallback);
    };
    const auto message = [](const std::optional<Reason>& reason, std::string_view fallback) {
        return reason ? reason->message : std::string(fallback);
    };
    // "visible" needs the flag, a view and that view not being hidden, so it is false without a
    // view even after setVisible(true). The parser reason is empty text until a failure is
    // recorded.
    return {
        {"initialized", initialized_},
        {"visible", visible_ && view_ && !view_->isHidden()},
        {"displayId", displayId_.value_or("")},
        {"bounds", toolkit::Map{{"x", bounds_.x},
                                {"y", bounds_.y},
                                {"width", bounds_.width},
                                {"height", bounds_.height}}},
        {"dpiScale", dpiScale_},
        {"surfaceInitialized", view_ && view_->hasBackingSurface()},
        {"transparentClearSucceeded", transparentClearSucceeded_},
        {"commandDrawingSucceeded", commandDrawingSucceeded_},
        {"presentCommitSucceeded", presentCommitSucceeded_},
        {"lastFrameAccepted", lastFrameAccepted_},
        {"lastCommandCount", lastCommandCount_},
        {"lastParsedCommandCount", lastParsedCommandCount_},
        {"lastUnsupportedCommandCount", lastUnsupportedCommandCount_},
        {"lastDrawnCommandCount", lastDrawnCommandCount_},
        {"lastParserReasonCode", code(parserReason_, "")},
        {"lastParserReasonMessage", message(parserReason_, "")},
        {"lastRendererReasonCode", code(rendererReason_, "macos_blank_layer_not_initialized")},
        {"lastRendererReasonMessage",
         message(rendererReason_, "macOS native render target has not been initialized.")},
        {"interactiveRegionCount", interactiveRegionCount},
        {"windowState", std::move(windowState)},
    };
}

// A null parent leaves the view as it is, present or not. If the parent creates none, view_ stays
// empty and the next call tries again, so callers test view_ afterwards.
void NativeInkRenderTargetOwner::ensureView(NativeInkViewParent* parent) {
    if (parent == nullptr) {
        return;
    }
    if (!view_) {
        view_ = parent->createInkView();
        if (!view_) {
            return;
        }
    }
    // Runs for an existing view too, so each initialize or resize with a parent raises it again
    // and applies the current scale.
    view_->bringToFront();
    view_->setContentsScale(dpiScale_);
}

void NativeInkRenderTargetOwner::setFlags(bool transparentClear, bool presentCommit) {
    transparentClearSucceeded_ = transparentClear;
    presentCommitSucceeded_ = presentCommit;
    // Whatever the two arguments are, an earlier drawing result no longer counts once the view was
    // cleared or dropped.
    commandDrawingSucceeded_ = false;
    resetSubmission();
}

// Leaves rendererReason_ alone; the methods that lead here set it themselves afterwards.
void NativeInkRenderTargetOwner::resetSubmission() {
    lastFrameAccepted_ = false;
    lastCommandCount_ = 0;
    lastParsedCommandCount_ = 0;
    lastUnsupportedCommandCount_ = 0;
    lastDrawnCommandCount_ = 0;
    parserReason_.reset();
}

}  // namespace corvane::host
