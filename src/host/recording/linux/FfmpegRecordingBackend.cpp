/*
 * Works out what this machine can record and assembles a session for each request. The constructor
 * settles the picture side once and starts an audio probe on another thread. A later question
 * copies the settled part and adds what the latest finished probe found, with the probe and its
 * answer guarded by audioMutex_.
 */
#include "host/recording/linux/FfmpegRecordingBackend.h"

#include <utility>

#include "host/recording/MacOSRecordingStartConfig.h"
#include "host/recording/linux/MacOSRecordingSession.h"
#include "host/recording/linux/PulseAudioSource.h"
#include "host/recording/linux/X11GrabFrameSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace corvane::host {

namespace {

bool ffmpegCanRecord() {
    avdevice_register_all();
    return av_find_input_format("x11grab") != nullptr &&
           avcodec_find_encoder_by_name("libx264") != nullptr &&
           av_guess_format("mp4", nullptr, nullptr) != nullptr &&
           av_guess_format("mov", nullptr, nullptr) != nullptr;
}

}  // namespace

FfmpegRecordingBackend::FfmpegRecordingBackend(toolkit::Executor& executor, std::string x11Display,
                                               bool waylandSession)
    : executor_(&executor), x11Display_(std::move(x11Display)) {
    // An empty display name ends the test early, so FFmpeg is not asked at all.
    support_.screenCapture = !x11Display_.empty() && ffmpegCanRecord();
    support_.screenPermission = waylandSession ? "denied" : "granted";
    // X11 has no microphone permission to ask for.
    support_.microphonePermission = "granted";
    audioProbe_ = probeAudio();
}

FfmpegRecordingBackend::~FfmpegRecordingBackend() = default;

std::future<PulseAudioConnection::Devices> FfmpegRecordingBackend::probeAudio() {
    return std::async(std::launch::async,
                      [] { return PulseAudioConnection::probe(kAudioProbeTimeout); });
}

RecordingSupport FfmpegRecordingBackend::support() const {
    RecordingSupport support = support_;
    const std::lock_guard lock(audioMutex_);
    // A server or a device missing so far may have come since: ask again (refused at once when
    // there is still no server).
    const bool complete = audio_ && audio_->defaultMonitor && audio_->defaultSource;
    // The future stays valid from launch until get(), so a probe still under way is waited for
    // again instead of being joined by a second one.
    if (!complete && !audioProbe_.valid()) {
        audioProbe_ = probeAudio();
    }
    // The wait holds audioMutex_, so a second caller may first wait behind this one. On a timeout
    // the future is kept, and a later question collects its answer.
    if (audioProbe_.valid() && audioProbe_.wait_for(kAudioProbeWait) == std::future_status::ready) {
        audio_ = audioProbe_.get();
    }
    if (audio_) {
        support.systemAudio = audio_->defaultMonitor;
        support.microphone = audio_->defaultSource;
    }
    return support;
}

std::shared_ptr<RecordingSession> FfmpegRecordingBackend::createSession(
    const MacOSRecordingStartConfig& config, const PixelRect& display, RecordingHandlers handlers) {
    MacOSRecordingSession::Dependencies dependencies;
    dependencies.executor = executor_;
    dependencies.source =
        std::make_unique<X11GrabFrameSource>(x11Display_, display, static_cast<int>(config.fps));
    if (config.includeSystemAudio) {
        // PulseAudio itself resolves these special names, here to the monitor of the default
        // output and below to the default input, so no device has to be looked up.
        dependencies.systemAudio = std::make_unique<PulseAudioSource>(
            "@DEFAULT_MONITOR@", "Screen recording: system audio");
    }
    if (config.includeMicrophone) {
        dependencies.microphone =
            std::make_unique<PulseAudioSource>("@DEFAULT_SOURCE@", "Screen recording: microphone");
    }
    return MacOSRecordingSession::create(config, display.width, display.height, std::move(handlers),
                                         std::move(dependencies));
}

}  // namespace corvane::host
