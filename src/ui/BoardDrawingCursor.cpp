/*
 * Draws the tool cursor at the position held in the current look. `setLook` stores a new look and
 * marks the old and new areas for repainting; the paint event that follows hands the stored look
 * to the static `paint`. `paintedBounds` has to enclose whatever `paint` draws, or a moving cursor
 * would leave traces behind. Colours and the nib width are derived from the look at each painting,
 * so no other state is kept.
 */
#include "ui/BoardDrawingCursor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPaintEvent>
#include <QPainter>

namespace corvane {

namespace {

QColor qColor(ArgbColor color) {
    // `fromRgba` keeps the alpha bits, which QColor's constructor from a plain QRgb ignores; the
    // translucent parts of the cursor depend on them.
    return QColor::fromRgba(color.value());
}

QPen roundPen(ArgbColor color, double width) {
    return QPen(qColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

bool isStrokeTool(ToolKind tool) {
    return tool == ToolKind::pen || tool == ToolKind::highlighter || tool == ToolKind::fadingPen;
}

}  // namespace

BoardDrawingCursor::BoardDrawingCursor(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(kObjectName));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setFocusPolicy(Qt::NoFocus);
}

void BoardDrawingCursor::setLook(std::optional<BoardDrawingCursorLook> look) {
    if (look == look_) {
        return;
    }
    // Uniting with a null rectangle gives the other one, so a first look damages its own area
    // only. A move from (100, 100) to (110, 100) damages x 84 to 126 and y 84 to 116.
    QRectF damaged = look_ ? paintedBounds(*look_) : QRectF();
    if (look) {
        damaged = damaged.united(paintedBounds(*look));
    }
    look_ = std::move(look);
    // Aligning rounds outwards, so a cursor at a fractional position leaves no edge pixels
    // unpainted.
    update(damaged.toAlignedRect());
}

double BoardDrawingCursor::nibWidth(double thickness) {
    // NaN is replaced first because `clamp` would pass it through. Thickness 10 gives a width of
    // 2.5, while 2 gives 0.5, which is raised to 1.6.
    const double held = std::isnan(thickness) ? 2.0 : std::clamp(thickness, 2.0, 18.0);
    return std::clamp(held / 4.0, 1.6, 4.5);
}

ArgbColor BoardDrawingCursor::colorAt(ArgbColor color, double factor) {
    const double held = std::isnan(factor) ? 0.0 : std::clamp(factor, 0.0, 1.0);
    // The factor scales the colour's own alpha: 255 at 0.16 is 40.8 and becomes 41, and an already
    // translucent colour gets fainter still.
    const double alpha = std::round(static_cast<double>(color.alpha()) * held);
    return color.withAlpha(static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 255.0)));
}

QRectF BoardDrawingCursor::paintedBounds(const BoardDrawingCursorLook& look) {
    // The crosshair reaches 12 from the centre and the nib's dot 8 + 2.8; lines add half their
    // width and anti-aliasing one pixel more.
    constexpr double kReach = 16.0;
    return {look.position.x() - kReach, look.position.y() - kReach, 2.0 * kReach, 2.0 * kReach};
}

void BoardDrawingCursor::paint(QPainter& painter, const BoardDrawingCursorLook& look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(look.position);
    // The laser ignores the tool style's colour, in its ring as well as in its dot.
    const ArgbColor color = look.tool == ToolKind::laser ? kLaserColor : look.color;

    // The base ring, for every tool.
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColor(colorAt(color, 0.16)));
    painter.drawEllipse(QPointF(0.0, 0.0), 6.0, 6.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundPen(colorAt(color, 0.72), 1.5));
    painter.drawEllipse(QPointF(0.0, 0.0), 6.0, 6.0);

    if (isStrokeTool(look.tool)) {
        painter.setPen(roundPen(colorAt(color, 0.95), nibWidth(look.thickness)));
        painter.drawLine(QPointF(-8.0, 9.0), QPointF(8.0, -7.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(qColor(colorAt(color, 0.9)));
        painter.drawEllipse(QPointF(8.0, -7.0), 2.8, 2.8);
    } else if (look.tool == ToolKind::eraser) {
        const QRectF block(QPointF(-7.0, -5.0), QPointF(7.0, 5.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(qColor(colorAt(ArgbColor(0xFFFFFFFFu), 0.9)));
        painter.drawRoundedRect(block, 2.0, 2.0);
        // Without a brush the second pass adds just the outline and leaves the white body as it
        // was filled.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(roundPen(colorAt(color, 0.9), 1.8));
        painter.drawRoundedRect(block, 2.0, 2.0);
    } else if (look.tool == ToolKind::laser) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(qColor(kLaserColor));
        painter.drawEllipse(QPointF(0.0, 0.0), 2.5, 2.5);
    } else {
        // Shapes, text and markers: a crosshair open in the middle.
        painter.setPen(roundPen(colorAt(color, 0.95), 1.8));
        painter.drawLine(QPointF(-12.0, 0.0), QPointF(-5.0, 0.0));
        painter.drawLine(QPointF(5.0, 0.0), QPointF(12.0, 0.0));
        painter.drawLine(QPointF(0.0, -12.0), QPointF(0.0, -5.0));
        painter.drawLine(QPointF(0.0, 5.0), QPointF(0.0, 12.0));
    }
    painter.restore();
}

void BoardDrawingCursor::paintEvent(QPaintEvent* event) {
    // After the look was cleared, painting nothing in the damaged area is what removes the old
    // cursor.
    if (!look_) {
        return;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    paint(painter, *look_);
}

}  // namespace corvane
