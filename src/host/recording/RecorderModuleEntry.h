#pragma once

#include "host/recording/RecordingSession.h"
#include "toolkit/async/Executor.h"

namespace corvane::host {

// Screen recording lives in a library of its own, with FFmpeg and PulseAudio behind it, so that
// a launch that never records never loads them. It sits beside the App library and exports one
// function that makes its back-end.
inline constexpr const char* kRecordingModuleFileName = "libcorvane_recorder.so";
#define CORVANE_RECORDER_ENTRY_SYMBOL "corvane_recorder_create"

// The module's entry: a new back-end for the display named `x11Display` (empty: none), posting
// to `executor`; the caller owns it. Null when it cannot be made.
extern "C" {
using CorvaneRecorderCreateFunction = RecordingBackend* (*)(toolkit::Executor* executor,
                                                            const char* x11Display,
                                                            bool waylandSession);
}

}  // namespace corvane::host
