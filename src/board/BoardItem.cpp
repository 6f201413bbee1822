#include "board/BoardItem.h"

#include <algorithm>
#include <utility>

namespace corvane {

std::string_view shapeKindName(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::line:
            return "line";
        case ShapeKind::arrow:
            return "arrow";
        case ShapeKind::rectangle:
            return "rectangle";
        case ShapeKind::ellipse:
            return "ellipse";
    }
    return "line";
}

std::optional<ShapeKind> shapeKindFromName(std::string_view name) {
    for (const ShapeKind kind : kAllShapeKinds) {
        if (shapeKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

BoardItem::BoardItem(BoardItemKind kind, std::string id, Instant createdAt, ToolKind tool,
                     std::shared_ptr<const ToolStyle> style, double opacity)
    : kind_(kind),
      id_(std::move(id)),
      createdAt_(createdAt),
      tool_(tool),
      style_(style ? std::move(style) : ToolStyle::defaultStyle()),
      opacity_(opacity) {}

const StrokeItem* BoardItem::asStroke() const {
    return kind_ == BoardItemKind::stroke ? static_cast<const StrokeItem*>(this) : nullptr;
}

const ShapeItem* BoardItem::asShape() const {
    return kind_ == BoardItemKind::shape ? static_cast<const ShapeItem*>(this) : nullptr;
}

const TextAnnotationItem* BoardItem::asTextAnnotation() const {
    return kind_ == BoardItemKind::textAnnotation ? static_cast<const TextAnnotationItem*>(this)
                                                  : nullptr;
}

const NumberedMarkerItem* BoardItem::asNumberedMarker() const {
    return kind_ == BoardItemKind::numberedMarker ? static_cast<const NumberedMarkerItem*>(this)
                                                  : nullptr;
}

StrokeItem::StrokeItem(std::string id, Instant createdAt, ToolKind tool,
                       std::shared_ptr<const ToolStyle> style, double opacity, SampleList samples)
    : BoardItem(BoardItemKind::stroke, std::move(id), createdAt, tool, std::move(style), opacity),
      samples_(std::make_shared<const SampleList>(std::move(samples))) {}

StrokeItem::StrokeItem(SharingKey, std::string id, Instant createdAt, ToolKind tool,
                       std::shared_ptr<const ToolStyle> style, double opacity,
                       std::shared_ptr<const SampleList> samples)
    : BoardItem(BoardItemKind::stroke, std::move(id), createdAt, tool, std::move(style), opacity),
      samples_(samples ? std::move(samples) : std::make_shared<const SampleList>()) {}

std::shared_ptr<const StrokeItem> StrokeItem::sharingSamples(
    std::string id, Instant createdAt, ToolKind tool, std::shared_ptr<const ToolStyle> style,
    double opacity, std::shared_ptr<const SampleList> samples) {
    return std::make_shared<const StrokeItem>(SharingKey{}, std::move(id), createdAt, tool,
                                              std::move(style), opacity, std::move(samples));
}

bool StrokeItem::hasPressureSamples() const {
    return std::any_of(samples_->begin(), samples_->end(),
                       [](const InkInputSample& sample) { return sample.pressureAvailable(); });
}

ShapeItem::ShapeItem(std::string id, Instant createdAt, ToolKind tool,
                     std::shared_ptr<const ToolStyle> style, double opacity, ShapeKind shapeKind,
                     BoardPoint start, BoardPoint end)
    : BoardItem(BoardItemKind::shape, std::move(id), createdAt, tool, std::move(style), opacity),
      shapeKind_(shapeKind),
      start_(start),
      end_(end) {}

TextAnnotationItem::TextAnnotationItem(std::string id, Instant createdAt, ToolKind tool,
                                       std::shared_ptr<const ToolStyle> style, double opacity,
                                       BoardPoint anchor, std::string text, double fontSize)
    : BoardItem(BoardItemKind::textAnnotation, std::move(id), createdAt, tool, std::move(style),
                opacity),
      anchor_(anchor),
      text_(std::move(text)),
      fontSize_(fontSize) {}

NumberedMarkerItem::NumberedMarkerItem(std::string id, Instant createdAt, ToolKind tool,
                                       std::shared_ptr<const ToolStyle> style, double opacity,
                                       BoardPoint center, std::int64_t number, double radius)
    : BoardItem(BoardItemKind::numberedMarker, std::move(id), createdAt, tool, std::move(style),
                opacity),
      center_(center),
      number_(number),
      radius_(radius) {}

}  // namespace corvane
