/*
 * Builds a recording configuration from a video profile, checks it against the host's capabilities
 * and turns it into the host's argument map. The checks are a row of early returns, so a caller
 * learns of one failure at a time. Their reasons separate two cases: invalidConfig for a value in
 * the configuration, unsupported for something the host lacks.
 */
#include "recording/RecordingConfig.h"

#include <algorithm>
#include <utility>

#include "toolkit/text/AsciiText.h"

namespace corvane {
namespace {

// Text made of nothing but ASCII white space counts as missing. The trimmed text serves this test
// alone; the map carries the path as it was given.
bool blank(const std::string& text) {
    return toolkit::trimAsciiSpace(text).empty();
}

// The match is exact, so "MP4" is not found in a list that holds "mp4", and an empty list refuses
// every format.
bool contains(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

RecordingFailure refused(RecordingFailureReason reason, std::string message) {
    return RecordingFailure{reason, std::move(message)};
}

}  // namespace

toolkit::Map RecordingTarget::toJsonMap() const {
    return toolkit::Map{{"displayId", displayId}};
}

RecordingConfig RecordingConfig::fromVideoProfile(const RecordingVideoProfile& profile,
                                                  std::string outputPath, RecordingTarget target,
                                                  bool includeMicrophone, bool includeSystemAudio) {
    // Designated initializers must follow the order in which the fields are declared, so
    // reordering RecordingConfig means reordering this list.
    return RecordingConfig{
        .outputPath = std::move(outputPath),
        .target = std::move(target),
        .fps = profile.fps,
        .width = profile.width,
        .height = profile.height,
        .videoBitrateKbps = profile.videoBitrateKbps,
        .includeMicrophone = includeMicrophone,
        .includeSystemAudio = includeSystemAudio,
        .includeOverlay = true,
        .containerFormat = profile.containerFormat,
        .videoCodec = profile.videoCodec,
    };
}

std::optional<RecordingFailure> RecordingConfig::validate(
    const RecordingCapabilities& capabilities) const {
    using Reason = RecordingFailureReason;
    // The order shows in the answer: with a blank path and a host that cannot capture the screen,
    // the caller hears about the path.
    if (blank(outputPath)) {
        return refused(Reason::invalidConfig, "Recording output path is required.");
    }
    if (blank(target.displayId)) {
        return refused(Reason::invalidConfig, "Recording target display is required.");
    }
    if (!capabilities.screenCaptureSupported) {
        return refused(Reason::unsupported, "Screen recording is not supported.");
    }
    // The host's audio abilities matter only when the switch is on, so a host without a microphone
    // still accepts a configuration that does not ask for one.
    if (includeMicrophone && !capabilities.microphoneSupported) {
        return refused(Reason::unsupported, "Microphone recording is not supported.");
    }
    if (includeSystemAudio && !capabilities.systemAudioSupported) {
        return refused(Reason::unsupported, "System audio recording is not supported.");
    }
    // Any policy but these two ends here, the default unsupported included, whatever
    // includeOverlay says.
    if (capabilities.overlayCapturePolicy != OverlayCapturePolicy::includeOverlay &&
        capabilities.overlayCapturePolicy != OverlayCapturePolicy::userSelectable) {
        return refused(Reason::unsupported, "Overlay-included recording is not supported.");
    }
    // The configuration's own formats are checked, so the message names what was refused.
    if (!contains(capabilities.supportedContainerFormats, containerFormat)) {
        return refused(Reason::invalidConfig,
                       "Unsupported recording container: " + containerFormat + ".");
    }
    if (!contains(capabilities.supportedVideoCodecs, videoCodec)) {
        return refused(Reason::invalidConfig,
                       "Unsupported recording video codec: " + videoCodec + ".");
    }
    return std::nullopt;
}

toolkit::Map RecordingConfig::toJsonMap() const {
    return toolkit::Map{{"outputPath", outputPath},
                        {"target", target.toJsonMap()},
                        {"fps", fps},
                        {"width", width},
                        {"height", height},
                        {"videoBitrateKbps", videoBitrateKbps},
                        {"includeMicrophone", includeMicrophone},
                        {"includeSystemAudio", includeSystemAudio},
                        {"includeOverlay", includeOverlay},
                        {"containerFormat", containerFormat},
                        {"videoCodec", videoCodec}};
}

}  // namespace corvane
