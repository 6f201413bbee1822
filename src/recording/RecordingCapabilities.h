/*
 * A plain value whose defaults describe a host that can record nothing: switches off, overlay
 * policy unsupported, both format lists empty, so RecordingConfig::validate refuses against it.
 */
#pragma once

#include <string>
#include <vector>

#include "recording/RecordingWords.h"

namespace corvane {

// What the host can record.
struct RecordingCapabilities {
    bool screenCaptureSupported = false;
    bool systemAudioSupported = false;
    bool microphoneSupported = false;
    OverlayCapturePolicy overlayCapturePolicy = OverlayCapturePolicy::unsupported;
    std::vector<std::string> supportedContainerFormats;
    std::vector<std::string> supportedVideoCodecs;

    bool operator==(const RecordingCapabilities&) const = default;
};

}  // namespace corvane
