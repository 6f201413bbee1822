/*
 * Checks what the recording display shows, through its static formatting functions and through a
 * widget whose state is set before each measurement. Elapsed time and phase become short texts and
 * colours, and a message adds to the height only when it has text. No window is shown: the tests
 * ask the widget for its text, height, size hint and attributes directly.
 */
#include "ui/RecordingHud.h"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(RecordingHudTest, ElapsedTimeReadsAsMinutesOrHours) {
    struct Case {
        Duration elapsed;
        const char* text;
    };
    // Fractions are cut off, not rounded: 59900 ms reads 00:59. Hours appear from 3600 s on.
    // 400000 s would be 111 h 6 min 40 s and is held at 99:59:59. Negative times read as zero,
    // including the lowest 64-bit count, which has no positive counterpart to negate into.
    const std::vector<Case> cases = {
        {0s, "00:00"},
        {59900ms, "00:59"},
        {61s, "01:01"},
        {3599s, "59:59"},
        {3600s, "01:00:00"},
        {36000s + 5s, "10:00:05"},
        {400000s, "99:59:59"},
        {-5s, "00:00"},
        {Duration{std::numeric_limits<std::int64_t>::min()}, "00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordingHud::formatElapsed(c.elapsed).toStdString(), c.text)
            << c.elapsed.count();
    }
}

TEST(RecordingHudTest, PhasesHaveTheirWordAndColour) {
    EXPECT_EQ(RecordingHud::phaseWord(RecordingHudPhase::recording), QStringLiteral("REC"));
    EXPECT_EQ(RecordingHud::phaseWord(RecordingHudPhase::completed), QStringLiteral("SAVED"));
    // The value is in the order alpha, red, green, blue, so the leading FF also checks that the
    // colour is opaque.
    EXPECT_EQ(RecordingHud::phaseColor(RecordingHudPhase::paused).rgba(), 0xFFFFB020u);
    EXPECT_EQ(RecordingHud::phaseColor(RecordingHudPhase::failed).rgba(), 0xFFC62828u);
}

TEST(RecordingHudTest, MessageTakesAtMostTwoLines) {
    RecordingHud hud;
    hud.setState({.phase = RecordingHudPhase::recording, .elapsed = 12s});
    EXPECT_TRUE(hud.displayedMessage(236).isEmpty());
    // The height without a message is the baseline: an empty message must match it and a wrapped
    // one must exceed it.
    const int oneLine = hud.heightForWidth(260);

    hud.setState({.phase = RecordingHudPhase::failed, .elapsed = 12s, .message = ""});
    EXPECT_TRUE(hud.displayedMessage(236).isEmpty()) << "an empty message shows no line";
    EXPECT_EQ(hud.heightForWidth(260), oneLine);

    hud.setState({.phase = RecordingHudPhase::failed,
                  .elapsed = 12s,
                  .message = "The disk is full. The recording stopped and what was written up "
                             "to this moment was kept in the movie file; free some space and "
                             "start again."});
    const QString shown = hud.displayedMessage(236);
    // One line break means exactly two lines. The text is too long for them, so the second must
    // end in an ellipsis.
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 1) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_GT(hud.heightForWidth(260), oneLine);

    hud.setState({.phase = RecordingHudPhase::failed, .elapsed = 1s, .message = "Short."});
    EXPECT_EQ(hud.displayedMessage(236), QStringLiteral("Short."));
}

TEST(RecordingHudTest, TakesNoInputAndStaysWithinItsWidths) {
    RecordingHud hud;
    hud.setState({.phase = RecordingHudPhase::recording, .elapsed = 5s});
    // With this attribute Qt delivers mouse events to whatever lies beneath, as if the widget were
    // not there.
    EXPECT_TRUE(hud.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_GE(hud.sizeHint().width(), RecordingHud::kMinWidth);
    EXPECT_LE(hud.sizeHint().width(), RecordingHud::kMaxWidth);
    EXPECT_EQ(hud.objectName(), QStringLiteral("recording-hud"));
}

}  // namespace
}  // namespace corvane
