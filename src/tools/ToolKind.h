#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// The drawing tools. The underlying value is the tool's index; files store the name. The settings'
// eight-entry default-tool code is a different order and belongs to the settings.
enum class ToolKind : std::uint8_t {
    pen = 0,             // a stroke
    highlighter = 1,     // a stroke
    line = 2,            // a line shape
    arrow = 3,           // an arrow shape
    rectangle = 4,       // a rectangle shape
    ellipse = 5,         // an ellipse shape
    text = 6,            // a text annotation
    numberedMarker = 7,  // a numbered marker
    eraser = 8,          // no item: an erase command at each position
    laser = 9,           // no item: points of the laser trail
    fadingPen = 10,      // a stroke that fades and then expires
};

inline constexpr std::array<ToolKind, 11> kAllToolKinds = {
    ToolKind::pen,       ToolKind::highlighter, ToolKind::line,     ToolKind::arrow,
    ToolKind::rectangle, ToolKind::ellipse,     ToolKind::text,     ToolKind::numberedMarker,
    ToolKind::eraser,    ToolKind::laser,       ToolKind::fadingPen};

// "pen", "highlighter", "line", "arrow", "rectangle", "ellipse", "text", "numberedMarker",
// "eraser", "laser" or "fadingPen".
std::string_view toolKindName(ToolKind kind);
// The tool with exactly that name (case-sensitive), or none.
std::optional<ToolKind> toolKindFromName(std::string_view name);

}  // namespace corvane
