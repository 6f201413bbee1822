/*
 * Maps brush kinds to their stored names and back. Reading searches kAllBrushKinds through the
 * naming switch, so a new kind needs both an entry there and a case here.
 */
#include "tools/BrushKind.h"

namespace corvane {

std::string_view brushKindName(BrushKind kind) {
    switch (kind) {
        case BrushKind::pressurePen:
            return "pressurePen";
        case BrushKind::brushPen:
            return "brushPen";
        case BrushKind::calligraphyPen:
            return "calligraphyPen";
        case BrushKind::marker:
            return "marker";
        case BrushKind::pencil:
            return "pencil";
        case BrushKind::inkBrush:
            return "inkBrush";
        case BrushKind::dryBrush:
            return "dryBrush";
    }
    // Reached only by a value outside the enumerators, such as a cast number.
    return "pressurePen";
}

BrushKind brushKindFromName(std::string_view name) {
    for (const BrushKind kind : kAllBrushKinds) {
        if (brushKindName(kind) == name) {
            return kind;
        }
    }
    return BrushKind::pressurePen;
}

}  // namespace corvane
