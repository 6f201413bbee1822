/*
 * Checks the text form of the recording enums in both directions: values become fixed words, and
 * words become optional values that are std::nullopt when nothing matches.
 */
#include "recording/RecordingWords.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The words travel on the channel, so each must be spelled exactly and read back only when
// spelled exactly.
TEST(RecordingWordsTest, EachWordIsSpelledExactlyAndReadBackOnlyThatWay) {
    EXPECT_EQ(recordingKnownLimitationName(RecordingKnownLimitation::drmProtectedContent),
              "drmProtectedContent");
    EXPECT_EQ(recordingKnownLimitationName(RecordingKnownLimitation::hdrColorConversion),
              "hdrColorConversion");

    EXPECT_EQ(recordingPhaseName(RecordingPhase::completed), "completed");
    EXPECT_EQ(recordingPhaseFromName("paused"), RecordingPhase::paused);
    EXPECT_EQ(recordingFailureReasonFromName("diskFull"), RecordingFailureReason::diskFull);
    EXPECT_EQ(recordingPermissionStateFromName("notDetermined"),
              RecordingPermissionState::notDetermined);
    EXPECT_EQ(overlayCapturePolicyFromName("userSelectable"), OverlayCapturePolicy::userSelectable);

    // A different capital, an empty string and a trailing space each give no value, so the parsers
    // neither fold case, nor trim, nor fall back to a default.
    EXPECT_EQ(recordingPhaseFromName("Paused"), std::nullopt);
    EXPECT_EQ(recordingFailureReasonFromName(""), std::nullopt);
    EXPECT_EQ(overlayCapturePolicyFromName("includeOverlay "), std::nullopt);
}

}  // namespace
}  // namespace corvane
