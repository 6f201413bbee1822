#include "rendering/BoardRenderFrame.h"

namespace corvane {

BrushRenderForm brushRenderFormFor(BrushKind kind) {
    switch (kind) {
        case BrushKind::pressurePen:
            return BrushRenderForm::solid;
        case BrushKind::brushPen:
            return BrushRenderForm::tapered;
        case BrushKind::calligraphyPen:
            return BrushRenderForm::calligraphy;
        case BrushKind::marker:
            return BrushRenderForm::marker;
        case BrushKind::pencil:
            return BrushRenderForm::textured;
        case BrushKind::inkBrush:
            return BrushRenderForm::inkBrush;
        case BrushKind::dryBrush:
            return BrushRenderForm::dryBrush;
    }
    return BrushRenderForm::solid;
}

BoardRenderPrimitive renderPrimitiveOf(const BoardItem& item) {
    switch (item.kind()) {
        case BoardItemKind::stroke:
            return BoardRenderPrimitive::stroke;
        case BoardItemKind::shape:
            switch (static_cast<const ShapeItem&>(item).shapeKind()) {
                case ShapeKind::line:
                    return BoardRenderPrimitive::line;
                case ShapeKind::arrow:
                    return BoardRenderPrimitive::arrow;
                case ShapeKind::rectangle:
                    return BoardRenderPrimitive::rectangle;
                case ShapeKind::ellipse:
                    return BoardRenderPrimitive::ellipse;
            }
            return BoardRenderPrimitive::line;
        case BoardItemKind::textAnnotation:
            return BoardRenderPrimitive::textAnnotation;
        case BoardItemKind::numberedMarker:
            break;
    }
    return BoardRenderPrimitive::numberedMarker;
}

}  // namespace corvane
