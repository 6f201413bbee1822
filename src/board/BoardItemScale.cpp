/*
 * Builds a resized copy of one board item of whatever kind and leaves the source untouched. The
 * thickness is scaled first, since every kind carries a style. visitBoardItem then selects the
 * branch for the concrete type, which hands the new style, the scaled geometry and the unchanged
 * rest to that type's constructor.
 */
#include "board/BoardItemScale.h"

#include <memory>
#include <type_traits>

namespace corvane {
namespace {

BoardPoint scaled(BoardPoint point, double factor) {
    return {point.x() * factor, point.y() * factor};
}

}  // namespace

BoardItemPtr scaleBoardItem(const BoardItem& item, double factor) {
    // A thickness of 4 at factor 1.5 becomes 6. Each branch below moves this style out, so only
    // one branch may run per call.
    auto style = item.style()->copyWith({.thickness = item.style()->thickness() * factor});
    return visitBoardItem(item, [&](const auto& kind) -> BoardItemPtr {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, StrokeItem>) {
            StrokeItem::SampleList samples;
            samples.reserve(kind.samples().size());
            for (const InkInputSample& sample : kind.samples()) {
                // withPosition carries pressure and timestamp along, so only the place of the
                // sample changes.
                samples.push_back(sample.withPosition(sample.x() * factor, sample.y() * factor));
            }
            return std::make_shared<const StrokeItem>(kind.id(), kind.createdAt(), kind.tool(),
                                                      std::move(style), kind.opacity(),
                                                      std::move(samples), kind.createdAtNotation());
        } else if constexpr (std::is_same_v<Kind, ShapeItem>) {
            return std::make_shared<const ShapeItem>(
                kind.id(), kind.createdAt(), kind.tool(), std::move(style), kind.opacity(),
                kind.shapeKind(), scaled(kind.start(), factor), scaled(kind.end(), factor),
                kind.createdAtNotation());
        } else if constexpr (std::is_same_v<Kind, TextAnnotationItem>) {
            return std::make_shared<const TextAnnotationItem>(
                kind.id(), kind.createdAt(), kind.tool(), std::move(style), kind.opacity(),
                scaled(kind.anchor(), factor), kind.text(), kind.fontSize() * factor,
                kind.createdAtNotation());
        } else {
            // Takes whatever is no stroke, shape or text; a further item kind needs its own branch
            // unless it offers the same members as a marker.
            return std::make_shared<const NumberedMarkerItem>(
                kind.id(), kind.createdAt(), kind.tool(), std::move(style), kind.opacity(),
                scaled(kind.center(), factor), kind.number(), kind.radius() * factor,
                kind.createdAtNotation());
        }
    });
}

}  // namespace corvane
