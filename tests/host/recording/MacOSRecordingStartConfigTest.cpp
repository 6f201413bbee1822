/*
 * Checks how the arguments of a start request become a recording config and which complaint comes
 * out when they are wrong. Arguments pass through two stages, reading and then validation against
 * what the machine supports, and firstProblem joins them so that a table can compare one text per
 * row. Reading gives either a config or a message, and validation runs on a config that was read.
 * Further tests look at the values read and at audio on a machine that supports it.
 */
#include "host/recording/MacOSRecordingStartConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "host/channel/ChannelArguments.h"

namespace corvane::host {
namespace {

using toolkit::Map;
using toolkit::Value;

// Fills in the two required settings where they are absent, so a row can name just the setting it
// is about. What the caller did give is left alone, even if it is wrong.
Map withTarget(Map arguments) {
    if (!arguments.contains("outputPath")) {
        arguments.set("outputPath", "/tmp/take.mp4");
    }
    if (!arguments.contains("target")) {
        arguments.set("target", Map{{"displayId", "screen-0"}});
    }
    return arguments;
}

std::variant<MacOSRecordingStartConfig, std::string> read(const Value& arguments) {
    return MacOSRecordingStartConfig::from(ChannelArguments(arguments));
}

// The message of the first check that fails: reading, then validation; "" when none does.
std::string firstProblem(const Value& arguments,
                         const RecordingSupport& support = {.screenCapture = true}) {
    const auto config = read(arguments);
    // get_if gives null when reading produced a config, so the std::get below cannot throw.
    if (const auto* message = std::get_if<std::string>(&config)) {
        return *message;
    }
    const auto failure =
        validateRecordingConfig(std::get<MacOSRecordingStartConfig>(config), support);
    return failure ? failure->message : "";
}

// The texts reach the user, so they are compared whole, including the offending value in those for
// the container and the codec.
TEST(MacOSRecordingStartConfigTest, ChecksInOrderWithTheirTexts) {
    // Rows with two faults fix the order: fps 0 together with "mkv" must complain about fps.
    // Others fix leniency: an fps of "30" is no number and passes as if absent, and a null width
    // does too. A microphone setting of 1 counts as true and is refused, while an overlay setting
    // of "no" does not count as false. The sound rows fail because the default support offers
    // screen capture alone.
    const struct {
        Value arguments;
        std::string problem;
    } cases[] = {
        {Value(), "Recording config is required."},
        {Value("x"), "Recording config is required."},
        {Map{{"outputPath", " \n\t"}, {"target", Map{{"displayId", "screen-0"}}}},
         "Recording output path is required."},
        {Map{{"outputPath", "/tmp/a.mp4"}}, "Recording target display is required."},
        {Map{{"outputPath", "/tmp/a.mp4"}, {"target", "screen-0"}},
         "Recording target display is required."},
        {Map{{"outputPath", "/tmp/a.mp4"}, {"target", Map{{"displayId", ""}}}},
         "Recording target display is required."},
        {Map{{"outputPath", "/tmp/a.mp4"}, {"target", Map{{"displayId", 3}}}},
         "Recording target display is required."},
        {withTarget({}), ""},
        {withTarget({{"fps", 60}}), ""},
        {withTarget({{"fps", 61}}), "Recording fps must be between 1 and 60."},
        {withTarget({{"fps", 0}, {"containerFormat", "mkv"}}),
         "Recording fps must be between 1 and 60."},
        {withTarget({{"fps", "30"}}), ""},
        {withTarget({{"width", 0}}), "Recording width must be positive."},
        {withTarget({{"width", Value()}}), ""},
        {withTarget({{"height", -4}}), "Recording height must be positive."},
        {withTarget({{"containerFormat", "MOV"}}), ""},
        {withTarget({{"containerFormat", "mkv"}}), "Unsupported macOS recording container: mkv."},
        {withTarget({{"videoCodec", "H264"}}), ""},
        {withTarget({{"videoCodec", "hevc"}}), "Unsupported macOS recording video codec: hevc."},
        {withTarget({{"includeSystemAudio", true}}), std::string(kSystemAudioUnavailable)},
        {withTarget({{"includeMicrophone", 1}}), std::string(kMicrophoneUnavailable)},
        {withTarget({{"includeOverlay", false}}), std::string(kOverlayExclusionUnsupported)},
        {withTarget({{"includeOverlay", "no"}}), ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(firstProblem(testCase.arguments), testCase.problem) << testCase.arguments;
    }
}

TEST(MacOSRecordingStartConfigTest, ReadsLenientlyAndKeepsTextsAsSent) {
    // Every value here is slightly off, to show what is adjusted and what is kept: the path keeps
    // its outer spaces and the container its capitals.
    const auto config =
        std::get<MacOSRecordingStartConfig>(read(Map{{"outputPath", " /tmp/take.mp4 "},
                                                     {"target", Map{{"displayId", "screen-2"}}},
                                                     {"fps", 29.97},
                                                     {"videoBitrateKbps", -5},
                                                     {"includeMicrophone", 1},
                                                     {"containerFormat", "MOV"}}));
    EXPECT_EQ(config.outputPath, " /tmp/take.mp4 ");
    EXPECT_EQ(config.displayId, "screen-2");
    // The fraction is cut off, not rounded: 29.97 becomes 29, not 30.
    EXPECT_EQ(config.fps, 29);
    EXPECT_FALSE(config.width.has_value());
    EXPECT_TRUE(config.includeMicrophone);
    EXPECT_TRUE(config.includeOverlay);
    EXPECT_EQ(config.containerFormat, "MOV");
    // The container is compared without regard to case, although the text itself stays "MOV".
    EXPECT_TRUE(config.quickTimeMovie());
    EXPECT_EQ(config.videoCodec, "h264");
    // A bitrate of -5 kbit/s is raised to 1 kbit/s, that is 1000 bits per second, so the encoder
    // is not handed a negative rate. A config without the setting gives 8,000,000.
    EXPECT_EQ(config.videoBitsPerSecond(), 1000);
    EXPECT_EQ(MacOSRecordingStartConfig{}.videoBitsPerSecond(), 8'000'000);
}

TEST(MacOSRecordingStartConfigTest, AudioIsAcceptedWhereTheMachineHasIt) {
    // The same two settings are refused in the table above, where the support lacks sound; the
    // difference lies in the support passed in, not in the arguments.
    const RecordingSupport withAudio{
        .screenCapture = true, .systemAudio = true, .microphone = true};
    EXPECT_EQ(firstProblem(withTarget({{"includeSystemAudio", true}, {"includeMicrophone", true}}),
                           withAudio),
              "");
}

}  // namespace
}  // namespace corvane::host
