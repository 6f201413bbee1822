#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "recording/RecordingCapabilities.h"
#include "recording/RecordingFailure.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

// The display to record.
struct RecordingTarget {
    std::string displayId;

    // {"displayId"}.
    toolkit::Map toJsonMap() const;

    bool operator==(const RecordingTarget&) const = default;
};

// The one way recordings are encoded here.
struct RecordingVideoProfile {
    std::int64_t width = 1920;
    std::int64_t height = 1080;
    std::int64_t fps = 30;
    std::string containerFormat = "mp4";
    std::string videoCodec = "h264";
    std::int64_t videoBitrateKbps = 8000;

    bool operator==(const RecordingVideoProfile&) const = default;
};

// One recording as the application asks the host for it.
struct RecordingConfig {
    std::string outputPath;
    RecordingTarget target;
    std::int64_t fps = 30;
    std::int64_t width = 1920;
    std::int64_t height = 1080;
    std::int64_t videoBitrateKbps = 8000;
    bool includeMicrophone = false;
    bool includeSystemAudio = false;
    bool includeOverlay = true;
    std::string containerFormat = "mp4";
    std::string videoCodec = "h264";

    // The profile's numbers and formats, the given path, display and audio switches; the overlay
    // is always recorded.
    static RecordingConfig fromVideoProfile(const RecordingVideoProfile& profile,
                                            std::string outputPath, RecordingTarget target,
                                            bool includeMicrophone, bool includeSystemAudio);

    // The first rule the configuration breaks against what the host can record, or nothing.
    std::optional<RecordingFailure> validate(const RecordingCapabilities& capabilities) const;

    // The argument map of "startRecording", keys in the order the host documents; numbers as
    // integers, switches as booleans.
    toolkit::Map toJsonMap() const;

    bool operator==(const RecordingConfig&) const = default;
};

}  // namespace corvane
