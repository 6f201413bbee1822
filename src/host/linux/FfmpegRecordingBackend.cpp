#include "host/linux/FfmpegRecordingBackend.h"

#include <utility>

#include "host/MacOSRecordingStartConfig.h"
#include "host/linux/MacOSRecordingSession.h"
#include "host/linux/X11GrabFrameSource.h"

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
    support_.screenCapture = !x11Display_.empty() && ffmpegCanRecord();
    support_.screenPermission = waylandSession ? "denied" : "granted";
    // X11 has no microphone permission; audio capture is not built yet.
    support_.microphonePermission = "granted";
}

std::shared_ptr<RecordingSession> FfmpegRecordingBackend::createSession(
    const MacOSRecordingStartConfig& config, const PixelRect& display, RecordingHandlers handlers) {
    MacOSRecordingSession::Dependencies dependencies;
    dependencies.executor = executor_;
    dependencies.source =
        std::make_unique<X11GrabFrameSource>(x11Display_, display, static_cast<int>(config.fps));
    return MacOSRecordingSession::create(config, display.width, display.height, std::move(handlers),
                                         std::move(dependencies));
}

}  // namespace corvane::host
