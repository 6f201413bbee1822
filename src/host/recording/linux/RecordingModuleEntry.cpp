// The recording module's one exported function.

#include <exception>
#include <type_traits>

#include "host/recording/RecorderModuleEntry.h"
#include "host/recording/linux/FfmpegRecordingBackend.h"

extern "C" __attribute__((visibility("default"))) corvane::host::RecordingBackend*
corvane_recorder_create(toolkit::Executor* executor, const char* x11Display, bool waylandSession) {
    try {
        return new corvane::host::FfmpegRecordingBackend(*executor, x11Display, waylandSession);
    } catch (const std::exception&) {
        return nullptr;  // no thread for the sound server's probe
    }
}

// The host calls it through this type: a change of one without the other does not compile.
static_assert(std::is_same_v<decltype(&corvane_recorder_create),
                             corvane::host::CorvaneRecorderCreateFunction>);
