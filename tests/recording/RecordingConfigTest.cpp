/*
 * Checks how a RecordingConfig built from a default video profile becomes a map of start
 * arguments, and how validate judges it against a set of capabilities. The table test pairs that
 * config with a capability set that accepts it unchanged, then lets each row alter fresh copies of
 * the two and name the failure it expects, or none. Since validate reports a single failure, rows
 * that break several rules at once pin down the order of the checks.
 */
#include "recording/RecordingConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

using toolkit::Map;
using toolkit::Value;

// The baseline has to offer whatever profileConfig asks for, including mp4 and h264. Otherwise the
// rows that expect no failure would break, and other rows could fail for the wrong reason.
RecordingCapabilities everything() {
    return RecordingCapabilities{
        true, true, true, OverlayCapturePolicy::userSelectable, {"mov", "mp4"}, {"h264"}};
}

// Both audio sources are on by default, so a row can provoke an audio failure just by removing the
// capability.
RecordingConfig profileConfig(bool microphone = true, bool systemAudio = true) {
    return RecordingConfig::fromVideoProfile(RecordingVideoProfile{}, "/tmp/take.mp4",
                                             RecordingTarget{"screen-1"}, microphone, systemAudio);
}

TEST(RecordingConfigTest, TheProfileGivesTheGoldenStartArguments) {
    // The two audio flags differ on purpose: if they were swapped on the way into the map, the
    // comparison below would fail.
    const RecordingConfig config = profileConfig(true, false);
    EXPECT_TRUE(config.includeOverlay);
    // The whole map is compared, so an extra, missing or renamed key fails the test as surely as a
    // wrong value.
    EXPECT_EQ(config.toJsonMap(), (Map{{"outputPath", "/tmp/take.mp4"},
                                       {"target", Map{{"displayId", "screen-1"}}},
                                       {"fps", 30},
                                       {"width", 1920},
                                       {"height", 1080},
                                       {"videoBitrateKbps", 8000},
                                       {"includeMicrophone", true},
                                       {"includeSystemAudio", false},
                                       {"includeOverlay", true},
                                       {"containerFormat", "mp4"},
                                       {"videoCodec", "h264"}}));
}

TEST(RecordingConfigTest, TheFirstBrokenRuleDecides) {
    struct Row {
        const char* name;
        // Edits both arguments in place, before validate is called.
        std::function<void(RecordingConfig&, RecordingCapabilities&)> change;
        // An empty optional means that validate must accept the pair.
        std::optional<RecordingFailure> expected;
    };
    using Reason = RecordingFailureReason;
    const std::vector<Row> rows = {
        {"valid", [](RecordingConfig&, RecordingCapabilities&) {}, std::nullopt},
        {"blank path before blank display",
         [](RecordingConfig& c, RecordingCapabilities&) {
             // Whitespace alone counts as blank. Path and display are both broken here, and the
             // path message must win.
             c.outputPath = "  \t";
             c.target.displayId = "";
         },
         RecordingFailure{Reason::invalidConfig, "Recording output path is required."}},
        {"blank display before capture support",
         [](RecordingConfig& c, RecordingCapabilities& k) {
             // The display check comes before the capability checks, so the reason is
             // invalidConfig and not unsupported.
             c.target.displayId = " ";
             k.screenCaptureSupported = false;
         },
         RecordingFailure{Reason::invalidConfig, "Recording target display is required."}},
        {"no screen capture",
         [](RecordingConfig&, RecordingCapabilities& k) {
             // The config still asks for a microphone, so two capabilities are lacking. The
             // expected message shows that screen capture is checked first.
             k.screenCaptureSupported = false;
             k.microphoneSupported = false;
         },
         RecordingFailure{Reason::unsupported, "Screen recording is not supported."}},
        {"no microphone",
         [](RecordingConfig&, RecordingCapabilities& k) { k.microphoneSupported = false; },
         RecordingFailure{Reason::unsupported, "Microphone recording is not supported."}},
        {"no microphone, none asked",
         [](RecordingConfig& c, RecordingCapabilities& k) {
             // A lacking microphone matters only to a config that wants one.
             c.includeMicrophone = false;
             k.microphoneSupported = false;
         },
         std::nullopt},
        {"no system audio",
         [](RecordingConfig&, RecordingCapabilities& k) { k.systemAudioSupported = false; },
         RecordingFailure{Reason::unsupported, "System audio recording is not supported."}},
        {"overlay excluded",
         [](RecordingConfig&, RecordingCapabilities& k) {
             // The profile sets includeOverlay to true, which conflicts with a policy that keeps
             // the overlay out.
             k.overlayCapturePolicy = OverlayCapturePolicy::excludeOverlay;
         },
         RecordingFailure{Reason::unsupported, "Overlay-included recording is not supported."}},
        {"overlay always included",
         [](RecordingConfig&, RecordingCapabilities& k) {
             // This policy agrees with includeOverlay being true, so the user need not have a
             // choice for the config to pass.
             k.overlayCapturePolicy = OverlayCapturePolicy::includeOverlay;
         },
         std::nullopt},
        {"only mov",
         [](RecordingConfig&, RecordingCapabilities& k) { k.supportedContainerFormats = {"mov"}; },
         RecordingFailure{Reason::invalidConfig, "Unsupported recording container: mp4."}},
        // The configuration's own values are checked and named, not the profile's.
        {"mov asked, mov offered",
         [](RecordingConfig& c, RecordingCapabilities& k) {
             c.containerFormat = "mov";
             k.supportedContainerFormats = {"mov"};
         },
         std::nullopt},
        {"mkv asked", [](RecordingConfig& c, RecordingCapabilities&) { c.containerFormat = "mkv"; },
         RecordingFailure{Reason::invalidConfig, "Unsupported recording container: mkv."}},
        {"hevc asked", [](RecordingConfig& c, RecordingCapabilities&) { c.videoCodec = "hevc"; },
         RecordingFailure{Reason::invalidConfig, "Unsupported recording video codec: hevc."}},
        {"no codecs",
         [](RecordingConfig&, RecordingCapabilities& k) { k.supportedVideoCodecs.clear(); },
         RecordingFailure{Reason::invalidConfig, "Unsupported recording video codec: h264."}},
    };
    for (const Row& row : rows) {
        // Both objects are rebuilt for each row, so no change carries over into the next one.
        RecordingConfig config = profileConfig();
        RecordingCapabilities capabilities = everything();
        row.change(config, capabilities);
        EXPECT_EQ(config.validate(capabilities), row.expected) << row.name;
    }
}

}  // namespace
}  // namespace corvane
