/*
 * Gives toolbar buttons their looks in two ways: as an image looked up by name and state, or
 * painted from a glyph at run time. The image path is built from the state word and the name, and
 * serves both for reading and as the cache key. Painting puts a tile under the glyph where the
 * state asks for one, and the generated pictures go through that same painting, so both ways share
 * one set of colours and sizes.
 */
#include "ui/faces/ToolbarButtonFace.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace corvane {

std::string_view toolbarButtonStateWord(ToolbarButtonState state) {
    switch (state) {
        case ToolbarButtonState::normal:
            return "normal";
        case ToolbarButtonState::hover:
            return "hover";
        case ToolbarButtonState::active:
            break;
    }
    // Active leaves the switch to end here, so the function has a result on every path.
    return "active";
}

QString toolbarButtonImageFileName(std::string_view name, ToolbarButtonState state) {
    const std::string_view word = toolbarButtonStateWord(state);
    // "pen" with hover gives "btn_pen_hover.png". The lengths are passed along because a string
    // view need not end in a null character.
    return QStringLiteral("btn_%1_%2.png")
        .arg(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
             QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())));
}

QString toolbarButtonImageResourcePath(std::string_view name, ToolbarButtonState state) {
    return QStringLiteral(":/assets/toolbar/buttons/") + toolbarButtonImageFileName(name, state);
}

QPixmap toolbarButtonPixmap(std::string_view name, ToolbarButtonState state) {
    const QString path = toolbarButtonImageResourcePath(name, state);
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap)) {
        return pixmap;
    }
    // Named, and not guessed: a reader left to guess loads every image format plugin first
    // (GIF, ICO, JPEG and their libraries), on the way to the first toolbar on screen.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    pixmap = QPixmap::fromImage(reader.read());
    // A failed read is not cached, so a later call for the same path tries to read it again.
    if (!pixmap.isNull()) {
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

void paintToolbarButtonFace(QPainter& painter, const QRectF& box, ToolbarGlyph glyph,
                            ToolbarButtonState state, bool enabled, QColor activeFill) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor glyphColor = QColor::fromRgba(ToolbarPalette::kGlyph);
    if (state != ToolbarButtonState::normal) {
        const QColor tile = state == ToolbarButtonState::active
                                ? activeFill
                                : QColor::fromRgba(ToolbarPalette::kHoverFill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tile);
        painter.drawRoundedRect(box, ToolbarPalette::kTileRadius, ToolbarPalette::kTileRadius);
        if (state == ToolbarButtonState::active) {
            glyphColor = QColor::fromRgba(ToolbarPalette::kActiveGlyph);
        }
    }
    if (!enabled) {
        // Scales the alpha the colour already has: the normal glyph, fully opaque, goes from 1.0
        // to 0.38. A tile painted above keeps its strength.
        glyphColor.setAlphaF(glyphColor.alphaF() *
                             static_cast<float>(ToolbarPalette::kDisabledOpacity));
    }
    const QPointF centre = box.center();
    // In a 36 by 36 box the centre is 18 and half is 10, so the glyph covers 8 to 28 both ways.
    const double half = kToolbarGlyphSize / 2.0;
    paintToolbarGlyph(
        painter, glyph,
        QRectF(centre.x() - half, centre.y() - half, kToolbarGlyphSize, kToolbarGlyphSize),
        glyphColor);
    painter.restore();
}

void paintToolbarPanel(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(ToolbarPalette::kPanelFill));
    painter.drawRoundedRect(box, ToolbarPalette::kPanelRadius, ToolbarPalette::kPanelRadius);
    painter.restore();
}

QImage renderToolbarButtonImage(const ToolbarButtonImage& image, ToolbarButtonState state) {
    QImage picture(kToolbarButtonSize, kToolbarButtonSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paintToolbarButtonFace(painter, QRectF(0.0, 0.0, kToolbarButtonSize, kToolbarButtonSize),
                           image.glyph, state);
    // Painting ends before the picture is handed back, since the painter still refers to it until
    // then.
    painter.end();
    return picture;
}

}  // namespace corvane
