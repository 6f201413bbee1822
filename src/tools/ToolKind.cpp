/*
 * Maps the drawing tools to names and back; the lookup by name compares against toolKindName, so
 * the switch alone decides the spellings.
 */
#include "tools/ToolKind.h"

namespace corvane {

std::string_view toolKindName(ToolKind kind) {
    switch (kind) {
        case ToolKind::pen:
            return "pen";
        case ToolKind::highlighter:
            return "highlighter";
        case ToolKind::line:
            return "line";
        case ToolKind::arrow:
            return "arrow";
        case ToolKind::rectangle:
            return "rectangle";
        case ToolKind::ellipse:
            return "ellipse";
        case ToolKind::text:
            return "text";
        case ToolKind::numberedMarker:
            return "numberedMarker";
        case ToolKind::eraser:
            return "eraser";
        case ToolKind::laser:
            return "laser";
        case ToolKind::fadingPen:
            return "fadingPen";
    }
    // Reached only by a value outside the enumerators, such as a cast of 200.
    return "pen";
}

std::optional<ToolKind> toolKindFromName(std::string_view name) {
    // A kind left out of kAllToolKinds would have a name but not be found by it.
    for (const ToolKind kind : kAllToolKinds) {
        if (toolKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
