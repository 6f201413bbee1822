#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/channel/HostReplies.h"
#include "host/ink/NativeInkRenderTargetError.h"
#include "host/ink/NativeInkView.h"
#include "host/ink/NativeProcessedInkSubmission.h"
#include "host/window/HostGeometry.h"
#include "toolkit/messaging/Value.h"

namespace corvane::host {

// Owns the native ink layer and everything the App reads of it: whether it is ready, shown and
// drawing, and why not. Main thread only; every operation is synchronous.
//
// States: created (no view); initialised and shown; initialised and hidden; disposed.
// initialize leads anywhere to initialised and shown, dispose anywhere to disposed; resize and
// clear keep the state. A view may exist without initialisation (a resize first): it then takes
// no submission until initialize runs.
class NativeInkRenderTargetOwner {
  public:
    NativeInkRenderTargetOwner() = default;
    NativeInkRenderTargetOwner(const NativeInkRenderTargetOwner&) = delete;
    NativeInkRenderTargetOwner& operator=(const NativeInkRenderTargetOwner&) = delete;

    // `parent` may be null: the layer is then ready in name only and refuses submissions.
    void initialize(std::string displayId, const Rect& bounds, double dpiScale,
                    NativeInkViewParent* parent);
    // Drops what was drawn.
    void resize(const Rect& bounds, double dpiScale, NativeInkViewParent* parent);
    void setVisible(bool visible);
    // Replaces what the layer draws; the refusal when it takes nothing (nothing is recorded
    // then: the caller records the refusal with recordSubmitFailure).
    std::optional<NativeInkRenderTargetError> submitFrame(std::int64_t sequence,
                                                          const toolkit::List& commands);
    // Adds to what the layer draws; refused like submitFrame.
    std::optional<NativeInkRenderTargetError> submitCommands(const toolkit::List& commands);
    void clear();
    void dispose();
    // A refusal clears the layer and is reported in the state.
    void recordSubmitFailure(const NativeInkRenderTargetError& error);

    // The twenty entries the App reads, with the window state nested under "windowState".
    toolkit::Map state(toolkit::Value windowState, std::int64_t interactiveRegionCount) const;

    // The failure reply of a refused submission of `operation`.
    static HostFailure submitFailure(const NativeInkRenderTargetError& error,
                                     std::string_view operation);

  private:
    struct Reason {
        std::string code;
        std::string message;
    };

    // Parses `commands` and hands them to the view, replacing or appending; the refusal when
    // the layer is not ready or the parse fails.
    std::optional<NativeInkRenderTargetError> submit(std::optional<std::int64_t> sequence,
                                                     const toolkit::List& commands,
                                                     bool replacingFrame);
    static Reason successfulReason(const NativeProcessedInkSubmission& submission,
                                   std::optional<std::int64_t> sequence, bool replacingFrame);
    void ensureView(NativeInkViewParent* parent);
    void setFlags(bool transparentClear, bool presentCommit);
    void resetSubmission();

    std::unique_ptr<NativeInkView> view_;
    bool initialized_ = false;
    bool visible_ = false;
    std::optional<std::string> displayId_;
    Rect bounds_;
    double dpiScale_ = 1.0;
    bool transparentClearSucceeded_ = false;
    bool presentCommitSucceeded_ = false;
    bool commandDrawingSucceeded_ = false;
    std::optional<Reason> rendererReason_;
    bool lastFrameAccepted_ = false;
    std::int64_t lastCommandCount_ = 0;
    std::int64_t lastParsedCommandCount_ = 0;
    std::int64_t lastUnsupportedCommandCount_ = 0;
    std::int64_t lastDrawnCommandCount_ = 0;
    std::optional<Reason> parserReason_;
};

}  // namespace corvane::host
