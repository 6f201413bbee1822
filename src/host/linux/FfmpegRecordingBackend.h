#pragma once

#include <string>

#include "host/RecordingSession.h"
#include "toolkit/async/Executor.h"

namespace corvane::host {

// Screen recording on X11 through FFmpeg: x11grab captures, libx264 encodes, the MP4 or
// QuickTime muxer writes. What exists is probed once, at construction.
class FfmpegRecordingBackend final : public RecordingBackend {
  public:
    // `x11Display`: the display name to grab from (DISPLAY), empty when there is none;
    // `waylandSession`: other clients' windows are hidden from an XWayland grab.
    FfmpegRecordingBackend(toolkit::Executor& executor, std::string x11Display,
                           bool waylandSession);

    RecordingSupport support() const override { return support_; }
    std::shared_ptr<RecordingSession> createSession(const MacOSRecordingStartConfig& config,
                                                    const PixelRect& display,
                                                    RecordingHandlers handlers) override;

  private:
    toolkit::Executor* executor_;
    std::string x11Display_;
    RecordingSupport support_;
};

}  // namespace corvane::host
