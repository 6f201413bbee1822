#pragma once

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "host/recording/RecordingSession.h"
#include "host/recording/linux/PulseAudioConnection.h"
#include "toolkit/async/Executor.h"

namespace corvane::host {

// Screen recording on X11 through FFmpeg: x11grab captures, libx264 encodes, the MP4 or
// QuickTime muxer writes; PulseAudio gives the sound, which FFmpeg's AAC encoder encodes. FFmpeg
// is probed once, at construction; the audio server on a thread of its own, started then and
// again whenever a question finds sound incomplete, so that a slow server never holds up the
// start of the program and a server started later is found.
class FfmpegRecordingBackend final : public RecordingBackend {
  public:
    // `x11Display`: the display name to grab from (DISPLAY), empty when there is none;
    // `waylandSession`: other clients' windows are hidden from an XWayland grab.
    FfmpegRecordingBackend(toolkit::Executor& executor, std::string x11Display,
                           bool waylandSession);
    // Waits for the audio probe, which gives up by itself within kAudioProbeTimeout.
    ~FfmpegRecordingBackend() override;
    FfmpegRecordingBackend(const FfmpegRecordingBackend&) = delete;
    FfmpegRecordingBackend& operator=(const FfmpegRecordingBackend&) = delete;

    // How long a question may wait for the audio server's answer; without one, what the last
    // answer said holds (no sound before the first).
    static constexpr std::chrono::milliseconds kAudioProbeWait{500};
    static constexpr std::chrono::milliseconds kAudioProbeTimeout{2000};

    RecordingSupport screenSupport() const override { return support_; }
    RecordingSupport support() const override;
    std::shared_ptr<RecordingSession> createSession(const MacOSRecordingStartConfig& config,
                                                    const PixelRect& display,
                                                    RecordingHandlers handlers) override;

  private:
    static std::future<PulseAudioConnection::Devices> probeAudio();

    toolkit::Executor* executor_;
    std::string x11Display_;
    RecordingSupport support_;
    mutable std::mutex audioMutex_;
    mutable std::future<PulseAudioConnection::Devices> audioProbe_;
    mutable std::optional<PulseAudioConnection::Devices> audio_;
};

}  // namespace corvane::host
