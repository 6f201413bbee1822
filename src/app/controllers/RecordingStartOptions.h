#pragma once

#include <optional>
#include <string>

namespace corvane {

// What the start-recording callback is given: the display (none or blank: the primary one)
// and the two audio tracks.
struct RecordingStartOptions {
    std::optional<std::string> displayId;
    bool includeMicrophone = false;
    bool includeSystemAudio = false;
};

}  // namespace corvane
