/*
 * Picks a tool's width in two steps: `forTool` maps the tool to a settings field and a fallback,
 * then `widthIn` reads that field and checks it.
 */
#include "app/preferences/ToolWidthRule.h"

#include <cmath>

namespace corvane {

ToolWidthRule ToolWidthRule::forTool(ToolKind tool) {
    switch (tool) {
        case ToolKind::highlighter:
            return {Field::highlighter, 10.0};
        case ToolKind::line:
        case ToolKind::arrow:
        case ToolKind::rectangle:
        case ToolKind::ellipse:
            return {Field::shape, 3.0};
        case ToolKind::eraser:
            return {Field::eraser, 14.0};
        case ToolKind::laser:
            return {Field::none, 2.0};
        case ToolKind::pen:
        case ToolKind::text:
        case ToolKind::numberedMarker:
        case ToolKind::fadingPen:
            break;
    }
    // Reached by the pen family through `break`; with no default label, compilers that warn about
    // unhandled enumerators can flag a new tool.
    return {Field::pen, 3.0};
}

double ToolWidthRule::widthIn(const BoardSettings& settings) const {
    double stored = defaultWidth;
    switch (field) {
        case Field::pen:
            stored = settings.penThickness();
            break;
        case Field::highlighter:
            stored = settings.highlighterThickness();
            break;
        case Field::shape:
            stored = settings.shapeThickness();
            break;
        case Field::eraser:
            stored = settings.eraserRadius();
            break;
        case Field::none:
            break;
    }
    // A stored shape thickness of 0 gives 3.0, and infinity needs the finiteness test because it
    // passes `> 0.0`. The laser's own 2.0 passes straight through.
    return std::isfinite(stored) && stored > 0.0 ? stored : defaultWidth;
}

}  // namespace corvane
