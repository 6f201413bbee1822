#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "host/recording/RecordingSession.h"

namespace corvane::host {

class ChannelArguments;

// The host's reading of a "startRecording" argument map. Strings stay exactly as sent: trimming
// only decides whether the path or display id is blank, and the container and codec words are
// folded to lower case only when checked.
struct MacOSRecordingStartConfig {
    std::string outputPath;
    std::string displayId;
    std::int64_t fps = 30;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<std::int64_t> videoBitrateKbps;
    bool includeMicrophone = false;
    bool includeSystemAudio = false;
    bool includeOverlay = true;
    std::string containerFormat = "mp4";
    std::string videoCodec = "h264";

    // The configuration, or the message of the first mandatory value that is missing (the
    // arguments, the output path, the target display); every other key falls back to its
    // default.
    static std::variant<MacOSRecordingStartConfig, std::string> from(
        const ChannelArguments& arguments);

    // Whether the movie is a QuickTime movie rather than MPEG-4: decided by the container word,
    // never by the file name.
    bool quickTimeMovie() const;
    // The average video bit rate in bit/s: 8000 kbit/s when not given, at least 1 kbit/s.
    std::int64_t videoBitsPerSecond() const;
};

// Checks the configuration against what this host can record; the first failing check answers.
std::optional<MacOSRecordingFailure> validateRecordingConfig(
    const MacOSRecordingStartConfig& config, const RecordingSupport& support);

}  // namespace corvane::host
