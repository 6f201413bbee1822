// The board page's effect ticking, the recording badge's state and the drawing-latency event.
#include <algorithm>

#include "ui/BoardShellPage.h"

namespace corvane {

namespace {

// Gives the text for the diagnostic event's recordingPhase. The failed case leaves the switch to
// share the last return, which also answers for a value outside the enum.
std::string_view recordingPhaseName(RecordingHudPhase phase) {
    switch (phase) {
        case RecordingHudPhase::idle:
            return "idle";
        case RecordingHudPhase::recording:
            return "recording";
        case RecordingHudPhase::paused:
            return "paused";
        case RecordingHudPhase::completed:
            return "completed";
        case RecordingHudPhase::failed:
            break;
    }
    return "failed";
}

}  // namespace

// The board must be visible and at least one of the three effects enabled; with the halo,
// spotlight and click highlight all off, this is false.
bool BoardShellPage::shouldShowPresentationEffects() const {
    const PresentationEffectSettings& settings = effects_.effectState()->settings();
    return session()->visibility() == BoardVisibility::visible &&
           (settings.cursorHaloEnabled() || settings.spotlightEnabled() ||
            settings.clickHighlightEnabled());
}

// May be called again and again: a running timer is left alone, so frequent calls do not keep
// pushing the next tick back.
void BoardShellPage::ensureEffectTimer() {
    if (effectTimer_.isActive()) {
        return;
    }
    effectTimer_.start(kEffectTickInterval, [this] { tickEffects(); });
}

// Hands the draft, both lifetimes and the current time to the effects, along with the session
// controller through which they reach the stored items.
void BoardShellPage::tickEffects() {
    if (!mounted()) {
        return;
    }
    const bool animating = effects_.tick({.currentItem = drawingDraft_.item(),
                                          .fadingInkLifetime = fadingInkLifetime_,
                                          .laserTrailLifetime = laserTrailLifetime_,
                                          .now = now()},
                                         sessionController_);
    // Comes before the timer is cancelled, so what the last tick changed is drawn too. The timer
    // then stays off until ensureEffectTimer starts it again.
    requestRebuild();
    if (!animating) {
        effectTimer_.cancel();
    }
}

// The three setters below go through here. Each copies the current settings with one field
// changed, so switching one effect leaves the others as they were.
void BoardShellPage::setEffectSettings(const PresentationEffectSettings& settings) {
    effects_.setSettings(settings);
    requestRebuild();
}

void BoardShellPage::setCursorHaloEnabled(bool enabled) {
    setEffectSettings(effects_.effectState()->settings().copyWith({.cursorHaloEnabled = enabled}));
}

void BoardShellPage::setSpotlightEnabled(bool enabled) {
    setEffectSettings(effects_.effectState()->settings().copyWith({.spotlightEnabled = enabled}));
}

void BoardShellPage::setClickHighlightEnabled(bool enabled) {
    setEffectSettings(
        effects_.effectState()->settings().copyWith({.clickHighlightEnabled = enabled}));
}

// The phase stored here also decides whether scheduleDrawingLatencyEvent measures anything.
void BoardShellPage::handleRecordingHudState(const RecordingHudState& state) {
    if (!mounted()) {
        return;
    }
    recordingHud_ = state;
    requestRebuild();
}

// Measures the time from an input to the callback after the next frame. It runs only during a
// recording, with one measurement open at a time.
void BoardShellPage::scheduleDrawingLatencyEvent(const char* inputPhase) {
    if (recordingHud_.phase != RecordingHudPhase::recording || latencyDiagnosticScheduled_) {
        return;
    }
    const Instant inputTime = now();
    // The spacing counts from the frame time of the last recorded event, not from its input.
    // Without an earlier event there is nothing to wait for.
    if (lastLatencyDiagnosticAt_ &&
        elapsedBetween(*lastLatencyDiagnosticAt_, inputTime) < kLatencyEventSpacing) {
        return;
    }
    // Tool and mode are copied as text now, so the event describes the moment of the input even if
    // either changes before the frame.
    const std::string tool(toolKindName(session()->currentTool()));
    const std::string mode(interactionModeName(session()->interactionMode()));
    latencyDiagnosticScheduled_ = true;
    frames_.addPostFrameCallback([this, watch = life_.watch(), inputTime, tool, mode,
                                  phase = std::string(inputPhase)] {
        // The page may be gone when the frame arrives; its members must not be touched before this
        // check.
        if (!watch.get()) {
            return;
        }
        // Reset before the phase is checked. If the recording stopped in between, a flag left set
        // would block later measurements.
        latencyDiagnosticScheduled_ = false;
        if (recordingHud_.phase != RecordingHudPhase::recording) {
            return;
        }
        const Instant frameTime = now();
        lastLatencyDiagnosticAt_ = frameTime;
        // Whole milliseconds, cut off and not below zero: 16.9 ms is recorded as 16, and a clock
        // that went backwards as 0.
        const auto latency =
            std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          elapsedBetween(inputTime, frameTime))
                                          .count());
        record(DiagnosticEvent::info(DiagnosticCategory::recording, "recording.drawing_latency",
                                     {{"latencyMs", latency},
                                      {"tool", tool},
                                      {"interactionMode", mode},
                                      {"inputPhase", phase},
                                      {"recordingPhase", recordingPhaseName(recordingHud_.phase)}},
                                     frameTime));
        requestRebuild();
    });
}

}  // namespace corvane
