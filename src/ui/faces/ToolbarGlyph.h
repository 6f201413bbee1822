#pragma once

#include <cstdint>

#include <QColor>
#include <QRectF>

class QPainter;

namespace corvane {

// The small line icons of the toolbar. The button images under assets/toolbar/buttons/ are drawn
// from the same glyphs by the image generator, so that image buttons and drawn buttons match.
enum class ToolbarGlyph : std::uint8_t {
    pencil,
    marker,
    lineChart,
    outwardArrow,
    square,
    circleOutline,
    textFields,
    pin,
    restart,
    cleaning,
    radioButton,
    gesture,
    brush,
    pointerArrow,
    hourglass,
    undo,
    redo,
    tune,
    sweep,
    displaySettings,
    layersClear,
    lightMode,
    darkMode,
    touch,
    visibilityOff,
    power,
};

// Draws `glyph` in `color`, scaled to fill the square `box` (the glyphs are designed on a 24 by
// 24 grid with 2-unit lines). The painter's state is restored afterwards.
void paintToolbarGlyph(QPainter& painter, ToolbarGlyph glyph, const QRectF& box,
                       const QColor& color);

}  // namespace corvane
