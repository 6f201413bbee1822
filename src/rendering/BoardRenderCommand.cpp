/*
 * Maps brush kinds to render forms and back, and gives checked access to stroke commands and to
 * the shared commit command. The two switches are inverses of each other, so a new brush needs a
 * case in both.
 */
#include "rendering/BoardRenderCommand.h"

namespace corvane {

RenderBrushForm renderBrushFormFor(BrushKind kind) {
    switch (kind) {
        case BrushKind::pressurePen:
            return RenderBrushForm::solid;
        case BrushKind::brushPen:
            return RenderBrushForm::tapered;
        case BrushKind::calligraphyPen:
            return RenderBrushForm::calligraphy;
        case BrushKind::marker:
            return RenderBrushForm::marker;
        case BrushKind::pencil:
            return RenderBrushForm::textured;
        case BrushKind::inkBrush:
            return RenderBrushForm::inkBrush;
        case BrushKind::dryBrush:
            return RenderBrushForm::dryBrush;
    }
    // Reached only by a value outside the listed enumerators, such as a cast integer.
    return RenderBrushForm::solid;
}

BrushKind brushKindFor(RenderBrushForm form) {
    switch (form) {
        case RenderBrushForm::solid:
            return BrushKind::pressurePen;
        case RenderBrushForm::tapered:
            return BrushKind::brushPen;
        case RenderBrushForm::calligraphy:
            return BrushKind::calligraphyPen;
        case RenderBrushForm::marker:
            return BrushKind::marker;
        case RenderBrushForm::textured:
            return BrushKind::pencil;
        case RenderBrushForm::inkBrush:
            return BrushKind::inkBrush;
        case RenderBrushForm::dryBrush:
            return BrushKind::dryBrush;
    }
    return BrushKind::pressurePen;
}

const DrawStrokeCommand* BoardRenderCommand::asDrawStroke() const {
    // The static cast holds only while no other class passes `drawStroke` as its kind, so
    // `PlainRenderCommand` must not be instantiated with it.
    return kind_ == BoardRenderCommandKind::drawStroke ? static_cast<const DrawStrokeCommand*>(this)
                                                       : nullptr;
}

const std::shared_ptr<const CommitFrameCommand>& CommitFrameCommand::instance() {
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race.
    static const std::shared_ptr<const CommitFrameCommand> shared =
        std::make_shared<const CommitFrameCommand>(Key{});
    return shared;
}

}  // namespace corvane
