#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace corvane {

// The brush kinds of free-hand ink. The underlying value is the one index order shared by the
// render forms, the pen-dynamics options record and the tile rasteriser; files store the name.
enum class BrushKind : std::uint8_t {
    pressurePen = 0,
    brushPen = 1,
    calligraphyPen = 2,
    marker = 3,
    pencil = 4,
    inkBrush = 5,
    dryBrush = 6,
};

inline constexpr std::array<BrushKind, 7> kAllBrushKinds = {
    BrushKind::pressurePen, BrushKind::brushPen, BrushKind::calligraphyPen, BrushKind::marker,
    BrushKind::pencil,      BrushKind::inkBrush, BrushKind::dryBrush};

// "pressurePen", "brushPen", "calligraphyPen", "marker", "pencil", "inkBrush" or "dryBrush".
std::string_view brushKindName(BrushKind kind);
// The kind with exactly that name; any other text, or none, gives `pressurePen`.
BrushKind brushKindFromName(std::string_view name);

}  // namespace corvane
