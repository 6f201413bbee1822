#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include "ui/faces/ToolbarGlyph.h"

class QPainter;

namespace corvane {

// How a toolbar button looks at a moment; the word names its image file.
enum class ToolbarButtonState : std::uint8_t { normal, hover, active };

// "normal", "hover" or "active".
std::string_view toolbarButtonStateWord(ToolbarButtonState state);

// The toolbar's colours, shared by the drawn buttons and the button images.
struct ToolbarPalette {
    static constexpr QRgb kPanelFill = 0xF7161A26;
    static constexpr QRgb kGlyph = 0xFFE6EAF2;
    static constexpr QRgb kActiveGlyph = 0xFFFFFFFF;
    static constexpr QRgb kActiveFill = 0xFF5B8CFF;
    static constexpr QRgb kHoverFill = 0x2EFFFFFF;
    static constexpr QRgb kHighlighterBar = 0xFFFFD84D;
    static constexpr double kPanelRadius = 14.0;
    static constexpr double kTileRadius = 8.0;
    // A disabled button's glyph keeps this share of its alpha.
    static constexpr double kDisabledOpacity = 0.38;
};

// One of the seven buttons that show an image from the application's assets.
struct ToolbarButtonImage {
    std::string_view name;  // as in btn_<name>_<state>.png
    ToolbarGlyph glyph;     // what the image shows
};

inline constexpr std::array<ToolbarButtonImage, 7> kToolbarButtonImages = {{
    {"pen", ToolbarGlyph::pencil},
    {"highlighter", ToolbarGlyph::marker},
    {"laser", ToolbarGlyph::radioButton},
    {"ink_fading", ToolbarGlyph::gesture},
    {"pointer", ToolbarGlyph::pointerArrow},
    {"settings", ToolbarGlyph::tune},
    {"close", ToolbarGlyph::power},
}};

inline constexpr std::array<ToolbarButtonState, 3> kToolbarButtonStates = {
    ToolbarButtonState::normal, ToolbarButtonState::hover, ToolbarButtonState::active};

// Images are 36 by 36 logical pixels; glyphs sit at 20 in the middle.
inline constexpr int kToolbarButtonSize = 36;
inline constexpr double kToolbarGlyphSize = 20.0;

// "btn_<name>_<state>.png".
QString toolbarButtonImageFileName(std::string_view name, ToolbarButtonState state);
// The image's path among the application's compiled-in resources.
QString toolbarButtonImageResourcePath(std::string_view name, ToolbarButtonState state);
// The compiled-in image, decoded once and then kept in the pixmap cache; null when missing.
QPixmap toolbarButtonPixmap(std::string_view name, ToolbarButtonState state);

// Paints a button face into `box`: active, a tile in `activeFill` under a white glyph; hover, a
// faint tile under the glyph; normal, the glyph alone. A disabled face draws its glyph dimmed.
void paintToolbarButtonFace(QPainter& painter, const QRectF& box, ToolbarGlyph glyph,
                            ToolbarButtonState state, bool enabled = true,
                            QColor activeFill = QColor::fromRgba(ToolbarPalette::kActiveFill));

// The dark rounded panel behind the toolbar and the docked panels, filling `box`.
void paintToolbarPanel(QPainter& painter, const QRectF& box);

// The picture of one button image as the image generator writes it: 36 by 36, premultiplied
// ARGB, the face of `image`'s glyph in `state`.
QImage renderToolbarButtonImage(const ToolbarButtonImage& image, ToolbarButtonState state);

}  // namespace corvane
