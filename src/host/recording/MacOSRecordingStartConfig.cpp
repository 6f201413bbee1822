/*
 * Reads the arguments of a recording request into a configuration and checks it against what the
 * host can record. Reading stops only at a missing mandatory value; optional values are taken over
 * without judging them, and validateRecordingConfig then rejects bad ones. The caller therefore
 * reads first, validates second, and uses the derived container and bit rate values after that.
 */
#include "host/recording/MacOSRecordingStartConfig.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "host/channel/ChannelArguments.h"
#include "host/channel/HostReplies.h"
#include "toolkit/text/WhiteSpace.h"

namespace corvane::host {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A text that is not blank after trimming, untrimmed.
const std::string* presentText(const toolkit::Value& value) {
    const std::string* text = value.asString();
    return text != nullptr && !toolkit::trimWhiteSpace(*text).empty() ? text : nullptr;
}

// The capability stays supported and the failure recoverable, since a corrected request can
// succeed.
MacOSRecordingFailure invalidConfig(std::string message) {
    return {"invalidConfig", std::string(capability::kSupported), true, std::move(message)};
}

// Not recoverable: the same request would fail again on this host.
MacOSRecordingFailure unsupported(std::string message) {
    return {"unsupported", std::string(capability::kUnsupported), false, std::move(message)};
}

}  // namespace

std::variant<MacOSRecordingStartConfig, std::string> MacOSRecordingStartConfig::from(
    const ChannelArguments& read) {
    if (!read.isMap()) {
        return std::string("Recording config is required.");
    }
    const std::string* outputPath = presentText(read.at("outputPath"));
    if (outputPath == nullptr) {
        return std::string("Recording output path is required.");
    }
    // A target that is not a map and a map without a usable displayId end in the same message.
    const toolkit::Map* target = read.at("target").asMap();
    const std::string* displayId =
        target != nullptr ? presentText(target->get("displayId")) : nullptr;
    if (displayId == nullptr) {
        return std::string("Recording target display is required.");
    }
    MacOSRecordingStartConfig config;
    config.outputPath = *outputPath;
    config.displayId = *displayId;
    config.fps = read.integer("fps", 30);
    // Width, height and bit rate stay empty when no integer can be read, which keeps "not given"
    // apart from a given 0 that validation rejects for the sizes.
    config.width = readInteger(read.at("width"));
    config.height = readInteger(read.at("height"));
    config.videoBitrateKbps = readInteger(read.at("videoBitrateKbps"));
    config.includeMicrophone = readBoolLoosely(read.at("includeMicrophone")).value_or(false);
    config.includeSystemAudio = readBoolLoosely(read.at("includeSystemAudio")).value_or(false);
    // The overlay defaults to true, unlike the audio switches; a default of false would make
    // validation refuse requests that leave the key out.
    config.includeOverlay = readBoolLoosely(read.at("includeOverlay")).value_or(true);
    // Only a text replaces the default. An empty text does too, and validation then refuses it.
    if (const std::string* container = read.at("containerFormat").asString()) {
        config.containerFormat = *container;
    }
    if (const std::string* codec = read.at("videoCodec").asString()) {
        config.videoCodec = *codec;
    }
    return config;
}

bool MacOSRecordingStartConfig::quickTimeMovie() const {
    return lowerCase(containerFormat) == "mov";
}

std::int64_t MacOSRecordingStartConfig::videoBitsPerSecond() const {
    // Beyond about 9.2e15 bit/s the product would overflow; no encoder takes that anyway.
    constexpr std::int64_t kMaxKbps = std::numeric_limits<std::int64_t>::max() / 1000;
    // No value gives 8000 * 1000 = 8,000,000 bit/s; 0 or a negative rate is raised to 1 and gives
    // 1000. The clamp must come before the multiplication, or a huge rate would overflow first.
    return std::clamp<std::int64_t>(videoBitrateKbps.value_or(8000), 1, kMaxKbps) * 1000;
}

// Faults in the request come before limits of the host, so fps 0 together with an unavailable
// microphone answers invalidConfig. The bit rate is not checked here because videoBitsPerSecond
// clamps it.
std::optional<MacOSRecordingFailure> validateRecordingConfig(
    const MacOSRecordingStartConfig& config, const RecordingSupport& support) {
    // Both ends are allowed: 1 and 60 pass, 0 and 61 fail.
    if (config.fps < 1 || config.fps > 60) {
        return invalidConfig("Recording fps must be between 1 and 60.");
    }
    if (config.width && *config.width <= 0) {
        return invalidConfig("Recording width must be positive.");
    }
    if (config.height && *config.height <= 0) {
        return invalidConfig("Recording height must be positive.");
    }
    const std::string container = lowerCase(config.containerFormat);
    if (container != "mov" && container != "mp4") {
        // The message quotes the word as it was sent, not the folded copy used for comparing.
        return invalidConfig("Unsupported macOS recording container: " + config.containerFormat +
                             ".");
    }
    if (lowerCase(config.videoCodec) != "h264") {
        return invalidConfig("Unsupported macOS recording video codec: " + config.videoCodec + ".");
    }
    if (config.includeSystemAudio && !support.systemAudio) {
        return unsupported(std::string(kSystemAudioUnavailable));
    }
    if (config.includeMicrophone && !support.microphone) {
        return unsupported(std::string(kMicrophoneUnavailable));
    }
    // Leaving one window out of an X11 capture takes a compositor; the overlay is always in.
    if (!config.includeOverlay) {
        return unsupported(std::string(kOverlayExclusionUnsupported));
    }
    return std::nullopt;
}

}  // namespace corvane::host
