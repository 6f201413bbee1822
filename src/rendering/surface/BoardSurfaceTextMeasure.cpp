/*
 * Measures text through the same canvas class that paints it, on a throwaway image for each call,
 * so the returned function holds nothing but the pixel ratio.
 */
#include "rendering/surface/BoardSurfaceTextMeasure.h"

#include <QImage>
#include <QPainter>

#include "rendering/QtBoardCanvas.h"

namespace corvane {

BoardSurfaceBounds::TextMeasure boardSurfaceTextMeasure(double devicePixelRatio) {
    return [devicePixelRatio](const std::string& text, const CanvasTextStyle& style) {
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens on the image.
        probe.setDevicePixelRatio(devicePixelRatio);
        QPainter painter(&probe);
        QtBoardCanvas canvas(painter);
        const CanvasTextLayout layout = canvas.layoutText(text, style);
        return QSizeF(layout.width(), layout.height());
    };
}

}  // namespace corvane
