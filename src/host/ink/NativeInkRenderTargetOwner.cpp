/*
 * Holds a single native ink view and the status the App reads back about it. Placement calls
 * create, position and scale the view, while submissions go through the parser and, if accepted,
 * on to the view. These operations share a set of flags, counters and two reasons, one for the
 * parser and one for the renderer, which state() turns into a map. Submissions are refused until
 * initialize has run and a view exists. A refused one changes nothing by itself: the caller passes
 * the error to recordSubmitFailure for the state and to submitFailure for the reply.
 */
#include "host/ink/NativeInkRenderTargetOwner.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "host/ink/ProcessedFrameParser.h"

namespace corvane::host {

namespace {

constexpr double kMinimumDpiScale = 0.25;
// Used for both the recorded reason and the failure reply, because a notInitialized error carries
// no text of its own.
constexpr std::string_view kNotInitializedMessage =
    "macOS native ink render target is not initialized.";

// Raises small, zero or negative scales to the minimum: 0 becomes 0.25, while 2 stays 2.
double clampedScale(double dpiScale) {
    return std::max(dpiScale, kMinimumDpiScale);
}

}  // namespace

// The App reads the code to learn what was drawn; a replacing frame names its sequence.
NativeInkRenderTargetOwner::Reason NativeInkRenderTargetOwner::successfulReason(
    const NativeProcessedInkSubmission& submission, std::optional<std::int64_t> sequence,
    bool replacingFrame) {
    // Tested from the most specific case down. With sequence 7, strokes and tiles together give
    // the mixed code without a number, tiles alone give "tile frame 7", and strokes alone give
    // "ink frame 7". Submissions from submitCommands have no sequence, so tiles alone are then
    // reported without a number and strokes fall through to the last case.
    const bool strokes = !submission.frames.empty();
    const bool tiles = !submission.tileFrames.empty();
    if (strokes && tiles) {
        return {"macos_native_mixed_ink_frame_drawn",
                "macOS native processed geometry and tile commands were drawn."};
    }
    if (tiles) {
        std::string message = "macOS native tile frame";
        if (sequence) {
            message += " " + std::to_string(*sequence);
        }
        return {"macos_processed_tile_frame_drawn", message + " was drawn."};
    }
    if (sequence && replacingFrame) {
        return {"macos_processed_ink_frame_drawn",
                "macOS native processed ink frame " + std::to_string(*sequence) + " was drawn."};
    }
    return {"macos_processed_ink_commands_drawn",
            "macOS native processed ink commands were drawn."};
}

void NativeInkRenderTargetOwner::initialize(std::string displayId, const Rect& bounds,
                                            double dpiScale, NativeInkViewParent* parent) {
    displayId_ = std::move(displayId);
    bounds_ = bounds;
    dpiScale_ = clampedScale(dpiScale);
    ensureView(parent);
    // Runs before initialized_ is set, so on a first initialisation resize only places the view
    // and records no cache invalidation.
    resize(bounds, dpiScale, parent);
    initialized_ = true;
    visible_ = true;
    if (view_) {
        view_->setHidden(false);
    }
    // Resets flags and counters left from an earlier use. It also records the "cleared" reason, so
    // the ready reason has to be assigned after it.
    clear();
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
        // Without a parent the frame comes from the requested size, made positive and at least 1
        // on each side: width -300 and height 0 give 300 by 1. bounds_ keeps the values as they
        // were passed, and those are what state() reports.
        view_->setFrame(parent != nullptr ? parent->bounds()
                                          : Rect{0, 0, std::max(std::abs(bounds.width), 1.0),
                                                 std::max(std::abs(bounds.height), 1.0)});
        view_->setContentsScale(dpiScale_);
        view_->clearContents();
    }
    // What was accepted before no longer shows, so the submission results are reset too. The clear
    // and present flags keep their values, which is why setFlags is not used here. Before
    // initialisation the reasons and counters stay untouched.
    if (initialized_) {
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

std::optional<NativeInkRenderTargetError> NativeInkRenderTargetOwner::submitFrame(
    std::int64_t sequence, const toolkit::List& commands) {
    return submit(sequence, commands, true);
}

std::optional<NativeInkRenderTargetError> NativeInkRenderTargetOwner::submitCommands(
    const toolkit::List& commands) {
    return submit(std::nullopt, commands, false);
}

std::optional<NativeInkRenderTargetError> NativeInkRenderTargetOwner::submit(
    std::optional<std::int64_t> sequence, const toolkit::List& commands, bool replacingFrame) {
    // Both checks are needed: initialize can run with no parent and leave no view, and resize can
    // create a view before initialize has run.
    if (!initialized_ || !view_) {
        return NativeInkRenderTargetError::notInitialized();
    }
    ProcessedFrameParser::Result parsed = ProcessedFrameParser::parseSubmission(commands);
    // Returning here leaves the view, counters and reasons of the previous submission in place,
    // until the caller records the refusal.
    if (auto* error = std::get_if<NativeInkRenderTargetError>(&parsed)) {
        return std::move(*error);
    }
    auto& submission = std::get<NativeProcessedInkSubmission>(parsed);
    // Must be worked out before the frames are moved into the view below, since it looks at
    // whether the frame lists are empty.
    Reason reason = successfulReason(submission, sequence, replacingFrame);
    transparentClearSucceeded_ = true;
    presentCommitSucceeded_ = true;
    commandDrawingSucceeded_ = true;
    lastFrameAccepted_ = true;
    lastCommandCount_ = submission.commandCount;
    lastParsedCommandCount_ = submission.parsedCommandCount;
    lastUnsupportedCommandCount_ = submission.unsupportedCommandCount;
    // Equals the parsed count because a submission is taken whole or refused whole.
    lastDrawnCommandCount_ = submission.parsedCommandCount;
    parserReason_.reset();
    rendererReason_ = std::move(reason);
    if (replacingFrame) {
        view_->replaceContent(std::move(submission.frames), std::move(submission.tileFrames));
    } else {
        // Only appending passes the dirty bounds, so the view can limit its redraw to them;
        // replacing redraws everything.
        view_->appendContent(std::move(submission.frames), std::move(submission.tileFrames),
                             submission.dirtyBounds);
    }
    return std::nullopt;
}

void NativeInkRenderTargetOwner::clear() {
    if (view_) {
        view_->setContentsScale(dpiScale_);
        view_->clearContents();
    }
    // The flags are set even when there is no view, so a clear without one also reads as
    // successful.
    setFlags(true, true);
    rendererReason_ =
        Reason{"macos_native_ink_cleared", "macOS native ink render target was cleared."};
}

void NativeInkRenderTargetOwner::dispose() {
    // Destroying the view takes its drawing off the parent. Display id, bounds and scale are kept,
    // so state() still reports the last ones after disposal.
    view_.reset();
    initialized_ = false;
    visible_ = false;
    setFlags(false, false);
    rendererReason_ =
        Reason{"macos_blank_layer_disposed", "macOS native render target has been disposed."};
}

void NativeInkRenderTargetOwner::recordSubmitFailure(const NativeInkRenderTargetError& error) {
    // Has to come first: clear resets parserReason_ and writes its own renderer reason, so it
    // would wipe the refusal recorded below.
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
        // These two kinds bring their own reason code, which is passed on to the App unchanged;
        // the other kinds get a fixed code.
        case Kind::unsupportedPayload:
            parserReason_ = Reason{error.reasonCode, error.message};
            break;
        case Kind::notInitialized:
            parserReason_ = Reason{"temporarilyUnavailable", std::string(kNotInitializedMessage)};
            break;
    }
    // Each kind above sets parserReason_, so it holds a value here. A new kind must do so as well.
    rendererReason_ = Reason{"macos_processed_ink_submit_failed", parserReason_->message};
}

HostFailure NativeInkRenderTargetOwner::submitFailure(const NativeInkRenderTargetError& error,
                                                      std::string_view operation) {
    // Starts from what most kinds share; the switch adds the code, and notInitialized also
    // replaces the capability and the empty message.
    HostFailure failure;
    failure.service = "overlayCompositor";
    failure.operation = std::string(operation);
    failure.recoverable = true;
    failure.message = error.message;
    failure.capability = std::string(capability::kDegraded);
    using Kind = NativeInkRenderTargetError::Kind;
    switch (error.kind) {
        case Kind::invalidConfig:
        // The reply folds payload errors into the broader codes. The specific reason code is
        // reported only through state(), as lastParserReasonCode.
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
    // The fallbacks apply while no reason is set. For the parser that is the normal condition
    // after a success or a clear; for the renderer it lasts only until the first operation that
    // records a reason, as nothing resets that one to empty.
    const auto code = [](const std::optional<Reason>& reason, std::string_view fallback) {
        return reason ? reason->code : std::string(fallback);
    };
    const auto message = [](const std::optional<Reason>& reason, std::string_view fallback) {
        return reason ? reason->message : std::string(fallback);
    };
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

// A null parent leaves any existing view as it is. Otherwise the existing view is reused, or one
// is created, and it is raised again on each call so that it stays above its siblings. If the
// parent yields no view, view_ stays null and later submissions are refused.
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
    view_->bringToFront();
    view_->setContentsScale(dpiScale_);
}

// Shared by clear and dispose: the caller chooses the first two flags, while the drawing results
// are always reset. The renderer reason is left for the caller to set.
void NativeInkRenderTargetOwner::setFlags(bool transparentClear, bool presentCommit) {
    transparentClearSucceeded_ = transparentClear;
    presentCommitSucceeded_ = presentCommit;
    commandDrawingSucceeded_ = false;
    resetSubmission();
}

// An empty parser reason means that no refusal is on record, so it is dropped together with the
// counters.
void NativeInkRenderTargetOwner::resetSubmission() {
    lastFrameAccepted_ = false;
    lastCommandCount_ = 0;
    lastParsedCommandCount_ = 0;
    lastUnsupportedCommandCount_ = 0;
    lastDrawnCommandCount_ = 0;
    parserReason_.reset();
}

}  // namespace corvane::host
