/*
 * Classifies an item by its kind, and a shape further by its shape kind, into the primitive it is
 * drawn as.
 */
#include "rendering/BoardRenderFrame.h"

namespace corvane {

BoardRenderPrimitive renderPrimitiveOf(const BoardItem& item) {
    switch (item.kind()) {
        case BoardItemKind::stroke:
            return BoardRenderPrimitive::stroke;
        case BoardItemKind::shape:
            // The cast relies on `kind()` being `shape` only for a `ShapeItem`.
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
        // Leaves the switch for the final return, which also answers for a kind outside the
        // enumerators.
        case BoardItemKind::numberedMarker:
            break;
    }
    return BoardRenderPrimitive::numberedMarker;
}

}  // namespace corvane
