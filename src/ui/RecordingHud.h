#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "app/runtime/RecordingHudState.h"
#include "time/Instant.h"

namespace corvane {

// The read-only badge of a screen recording: a dot and word in the phase's colour, the elapsed
// time and an optional message of at most two lines. It takes no input, so clicks on it reach the
// board underneath; nothing on it starts or stops a recording.
class RecordingHud final : public QWidget {
  public:
    static constexpr const char* kObjectName = "recording-hud";
    static constexpr int kMinWidth = 148;
    static constexpr int kMaxWidth = 260;

    explicit RecordingHud(QWidget* parent = nullptr);

    const RecordingHudState& state() const { return state_; }
    void setState(RecordingHudState state);

    // "IDLE", "REC", "PAUSED", "SAVED" or "FAILED".
    static QString phaseWord(RecordingHudPhase phase);
    static QColor phaseColor(RecordingHudPhase phase);
    // MM:SS below an hour, else HH:MM:SS; negative times count as zero and the hours stop at 99.
    static QString formatElapsed(Duration elapsed);
    // The message as drawn: empty when absent or empty, else at most two lines of `width` (the
    // second cut with an ellipsis when the text goes on), joined by '\n'.
    QString displayedMessage(int width) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont phaseFont() const;
    QFont elapsedFont() const;
    QFont messageFont() const;
    int firstLineHeight() const;

    RecordingHudState state_;
};

}  // namespace corvane
