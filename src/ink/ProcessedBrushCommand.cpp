/*
 * Maps the command's enumerators to fixed text; the returned views refer to string literals, so
 * they stay valid for the whole run.
 */
#include "ink/ProcessedBrushCommand.h"

namespace corvane {

std::string_view processedBrushCommandKindName(ProcessedBrushCommandKind kind) {
    switch (kind) {
        case ProcessedBrushCommandKind::ribbon:
            return "ribbon";
        case ProcessedBrushCommandKind::marker:
            return "marker";
        case ProcessedBrushCommandKind::calligraphyRibbon:
            return "calligraphyRibbon";
        case ProcessedBrushCommandKind::dab:
            return "dab";
        case ProcessedBrushCommandKind::eraseMask:
            return "eraseMask";
    }
    // Reached only by a value outside the enumerators, for instance one cast from an integer; it
    // then reads as a ribbon. With no default label, compilers can warn when a new kind lacks a
    // case.
    return "ribbon";
}

std::string_view processedBrushBlendModeName(ProcessedBrushBlendMode mode) {
    switch (mode) {
        case ProcessedBrushBlendMode::sourceOver:
            return "sourceOver";
        case ProcessedBrushBlendMode::marker:
            return "marker";
        case ProcessedBrushBlendMode::eraseMask:
            return "eraseMask";
    }
    return "sourceOver";
}

std::string_view processedStrokeCapName(ProcessedStrokeCap cap) {
    // Any value other than square is named "round"; a new cap needs its own branch here.
    return cap == ProcessedStrokeCap::square ? "square" : "round";
}

std::string_view processedStrokeJoinName(ProcessedStrokeJoin join) {
    return join == ProcessedStrokeJoin::bevel ? "bevel" : "round";
}

}  // namespace corvane
