/*
 * Measures and paints a small rounded card from one stored state. setState replaces that state and
 * asks for a new layout and a repaint; sizeHint, heightForWidth and paintEvent then each work out
 * fonts, line heights and message lines afresh, with no results cached between them. Measuring and
 * painting rely on the same paddings, font helpers and displayedMessage, so a change to the
 * spacing on one side has to be made on the other too, or the text no longer fits the card.
 */
#include "ui/RecordingHud.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

namespace corvane {

namespace {

constexpr int kPaddingX = 12;
constexpr int kPaddingY = 10;
constexpr int kDot = 8;
constexpr int kDotGap = 8;
constexpr int kWordGap = 10;
constexpr int kMessageGap = 4;
constexpr double kCornerRadius = 12.0;

// The light theme's surface and text colours.
constexpr QRgb kSurface = 0xFFF5FBF7;
constexpr QRgb kHudText = 0xFF171D1B;
constexpr QRgb kMutedText = 0xFF3F4945;

QFont fontOf(const QFont& base, int pixelSize, int weight) {
    QFont font(base);
    // The size is in pixels, like the paddings and gaps around the text, so the two keep their
    // proportions whatever the screen's point size.
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// `color` with its alpha scaled by `factor`, rounded to the nearest step.
QColor withAlpha(const QColor& color, double factor) {
    QColor scaled(color);
    // An opaque colour at 0.32 gives 255 * 0.32 = 81.6, stored as 82.
    scaled.setAlpha(static_cast<int>(std::lround(color.alpha() * factor)));
    return scaled;
}

}  // namespace

RecordingHud::RecordingHud(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(kObjectName));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setFocusPolicy(Qt::NoFocus);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16.0);
    shadow->setOffset(0.0, 4.0);
    shadow->setColor(QColor(0, 0, 0, 72));
    setGraphicsEffect(shadow);
}

void RecordingHud::setState(RecordingHudState state) {
    state_ = std::move(state);
    // The word, the time and the message all feed the size, so the layout has to ask again; update
    // alone would repaint within the old size.
    updateGeometry();
    update();
}

QString RecordingHud::phaseWord(RecordingHudPhase phase) {
    switch (phase) {
        case RecordingHudPhase::idle:
            return QStringLiteral("IDLE");
        case RecordingHudPhase::recording:
            return QStringLiteral("REC");
        case RecordingHudPhase::paused:
            return QStringLiteral("PAUSED");
        case RecordingHudPhase::completed:
            return QStringLiteral("SAVED");
        // Shares the return after the switch, so a value outside the enumerators also reads as
        // failed.
        case RecordingHudPhase::failed:
            break;
    }
    return QStringLiteral("FAILED");
}

QColor RecordingHud::phaseColor(RecordingHudPhase phase) {
    switch (phase) {
        case RecordingHudPhase::idle:
            return QColor::fromRgba(0xFF6B7280);
        case RecordingHudPhase::recording:
            return QColor::fromRgba(0xFFFF2D2D);
        case RecordingHudPhase::paused:
            return QColor::fromRgba(0xFFFFB020);
        case RecordingHudPhase::completed:
            return QColor::fromRgba(0xFF2F6F5E);
        case RecordingHudPhase::failed:
            break;
    }
    return QColor::fromRgba(0xFFC62828);
}

QString RecordingHud::formatElapsed(Duration elapsed) {
    constexpr long long kLongest = 359999;
    // Whole seconds out of a count of microseconds, the fraction cut off. The cap is 99 * 3600 +
    // 59 * 60 + 59, shown as 99:59:59. A count of 3725900000 gives 3725 s, so 1 h, 2 min and 5 s:
    // 01:02:05.
    const long long seconds = std::clamp<long long>(elapsed.count() / 1000000, 0, kLongest);
    const long long hours = seconds / 3600;
    const long long minutes = (seconds % 3600) / 60;
    const long long rest = seconds % 60;
    const auto twoDigits = [](long long value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (hours == 0) {
        return twoDigits(minutes) + QLatin1Char(':') + twoDigits(rest);
    }
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') +
           twoDigits(rest);
}

QFont RecordingHud::phaseFont() const {
    return fontOf(font(), 13, QFont::ExtraBold);
}

QFont RecordingHud::elapsedFont() const {
    return fontOf(font(), 13, QFont::DemiBold);
}

QFont RecordingHud::messageFont() const {
    return fontOf(font(), 12, QFont::Normal);
}

QString RecordingHud::displayedMessage(int width) const {
    if (!state_.message || state_.message->empty() || width <= 0) {
        return {};
    }
    // Text layout breaks lines at U+2028, not at '\n'.
    QString text = QString::fromStdString(*state_.message);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, messageFont());
    layout.beginLayout();
    QList<QTextLine> lines;
    // A third line is laid out only to learn that the text goes on past the second. Each line
    // needs its width before the next is created, because that decides where the next one starts.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < 3;
         line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(line);
    }
    layout.endLayout();
    const auto lineText = [&](const QTextLine& line, qsizetype end) {
        // A line's length includes the space or separator it broke at; trimming takes that off.
        return text.mid(line.textStart(), end - line.textStart()).trimmed();
    };
    QStringList shown;
    // The check at the top lets only a message with text through, and the layout makes at least
    // one line of it, so lines[0] exists.
    shown.append(lineText(lines[0], lines[0].textStart() + lines[0].textLength()));
    if (lines.size() >= 2) {
        const QTextLine& second = lines[1];
        if (lines.size() == 2) {
            shown.append(lineText(second, second.textStart() + second.textLength()));
        } else {
            // Takes everything from the second line on, so that elidedText has the overflow to
            // cut. Separators become spaces to keep it one line: three short lines a, b and c show
            // as a and "b c", with an ellipsis only if that is wider than `width`.
            const QString rest =
                text.mid(second.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            shown.append(QFontMetrics(messageFont()).elidedText(rest, Qt::ElideRight, width));
        }
    }
    return shown.join(QLatin1Char('\n'));
}

int RecordingHud::firstLineHeight() const {
    // The word and the time are both centred in this height, so they line up with the dot
    // whichever is tallest.
    return std::max(
        {kDot, QFontMetrics(phaseFont()).height(), QFontMetrics(elapsedFont()).height()});
}

int RecordingHud::heightForWidth(int width) const {
    // With a 16 px first line this is 10 + 16 + 10 = 36; two message lines at 15 px spacing add 4
    // + 30, which makes 70.
    int height = kPaddingY + firstLineHeight() + kPaddingY;
    const QString message = displayedMessage(width - 2 * kPaddingX);
    if (!message.isEmpty()) {
        const auto lines = static_cast<int>(message.count(QLatin1Char('\n')) + 1);
        height += kMessageGap + lines * QFontMetrics(messageFont()).lineSpacing();
    }
    return height;
}

QSize RecordingHud::sizeHint() const {
    const int firstLine =
        kDot + kDotGap + QFontMetrics(phaseFont()).horizontalAdvance(phaseWord(state_.phase)) +
        kWordGap + QFontMetrics(elapsedFont()).horizontalAdvance(formatElapsed(state_.elapsed));
    // The message has no say in the width: it wraps within what the first line needs and adds
    // height instead.
    const int width = std::clamp(firstLine + 2 * kPaddingX, kMinWidth, kMaxWidth);
    return {width, heightForWidth(width)};
}

void RecordingHud::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QColor phase = phaseColor(state_.phase);

    // Half a pixel inwards, the 1 px outline covers whole pixels along the straight edges and
    // stays inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withAlpha(phase, 0.32), 1.0));
    painter.setBrush(QColor::fromRgba(kSurface));
    painter.drawRoundedRect(card, kCornerRadius, kCornerRadius);

    const int lineHeight = firstLineHeight();
    const double centreY = kPaddingY + lineHeight / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(phase);
    painter.drawEllipse(QPointF(kPaddingX + kDot / 2.0, centreY), kDot / 2.0, kDot / 2.0);

    int x = kPaddingX + kDot + kDotGap;
    const QString word = phaseWord(state_.phase);
    painter.setFont(phaseFont());
    painter.setPen(QColor::fromRgba(kHudText));
    const QRect wordBox(x, kPaddingY, QFontMetrics(phaseFont()).horizontalAdvance(word),
                        lineHeight);
    painter.drawText(wordBox, Qt::AlignLeft | Qt::AlignVCenter, word);
    // QRect::right() is the last pixel inside the box, hence the 1. A 30 px word starting at 28
    // ends at 57, and the time starts at 68.
    x = wordBox.right() + 1 + kWordGap;

    painter.setFont(elapsedFont());
    painter.setPen(QColor::fromRgba(kMutedText));
    painter.drawText(QRect(x, kPaddingY, width() - x - kPaddingX, lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, formatElapsed(state_.elapsed));

    const QString message = displayedMessage(width() - 2 * kPaddingX);
    if (!message.isEmpty()) {
        painter.setFont(messageFont());
        const int top = kPaddingY + lineHeight + kMessageGap;
        // Without a word-wrap flag the text breaks only at the '\n' from displayedMessage, so it
        // takes as many lines as heightForWidth counted.
        painter.drawText(QRect(kPaddingX, top, width() - 2 * kPaddingX, height() - top),
                         Qt::AlignLeft | Qt::AlignTop, message);
    }
}

}  // namespace corvane
