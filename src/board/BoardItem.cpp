/*
 * Builds the immutable board items and gives the checked way from the base class back to the
 * concrete kind. Each derived constructor passes its own kind tag to the base, and the casts rely
 * on that tag, so tag and class must stay in step. A stroke either owns its samples and summarises
 * them once, or shares a list that may still grow and is summarised again at each question.
 */
#include "board/BoardItem.h"

#include <algorithm>
#include <utility>

namespace corvane {

// There is no default case, so a compiler can warn about a kind left out. The return after the
// switch serves values outside the enumerators, which read as "line".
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

// Searching through `shapeKindName` keeps the names in one place. A new kind must also enter
// `kAllShapeKinds`, or its name would be written but not found again.
std::optional<ShapeKind> shapeKindFromName(std::string_view name) {
    for (const ShapeKind kind : kAllShapeKinds) {
        if (shapeKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

BoardItem::BoardItem(BoardItemKind kind, std::string id, Instant createdAt, ToolKind tool,
                     std::shared_ptr<const ToolStyle> style, double opacity,
                     TimeNotation createdAtNotation)
    : kind_(kind),
      createdAtNotation_(createdAtNotation),
      id_(std::move(id)),
      createdAt_(createdAt),
      tool_(tool),
      style_(std::move(style)),
      opacity_(opacity) {
    // The member is tested, not the parameter, which has been moved from by now and is null in
    // either case.
    if (!style_) {
        style_ = ToolStyle::defaultStyle();
    }
}

// The tag makes the static cast valid: `StrokeItem` is the only class that passes this kind to the
// private base constructor.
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

// `samples_` is declared before `summary_` and so is initialised first. Swapping the two members
// would make `summarise` dereference a pointer that is not yet set.
StrokeItem::StrokeItem(std::string id, Instant createdAt, ToolKind tool,
                       std::shared_ptr<const ToolStyle> style, double opacity, SampleList samples,
                       TimeNotation createdAtNotation)
    : BoardItem(BoardItemKind::stroke, std::move(id), createdAt, tool, std::move(style), opacity,
                createdAtNotation),
      samples_(std::make_shared<const SampleList>(std::move(samples))),
      sharesSamples_(false),
      summary_(summarise(*samples_)) {}

// A null list becomes an empty one, so `samples()` can dereference without a check. `summary_`
// keeps its defaults and is not read, since `summary()` recomputes while `sharesSamples_` is true.
StrokeItem::StrokeItem(SharingKey, std::string id, Instant createdAt, ToolKind tool,
                       std::shared_ptr<const ToolStyle> style, double opacity,
                       std::shared_ptr<const SampleList> samples)
    : BoardItem(BoardItemKind::stroke, std::move(id), createdAt, tool, std::move(style), opacity,
                TimeNotation::local),
      samples_(samples ? std::move(samples) : std::make_shared<const SampleList>()),
      sharesSamples_(true) {}

// `make_shared` needs a public constructor, but `SharingKey` is private and its constructor
// explicit, so code outside cannot make a key and has to come through here.
std::shared_ptr<const StrokeItem> StrokeItem::sharingSamples(
    std::string id, Instant createdAt, ToolKind tool, std::shared_ptr<const ToolStyle> style,
    double opacity, std::shared_ptr<const SampleList> samples) {
    return std::make_shared<const StrokeItem>(SharingKey{}, std::move(id), createdAt, tool,
                                              std::move(style), opacity, std::move(samples));
}

StrokeItem::SampleSummary StrokeItem::summarise(const SampleList& samples) {
    SampleSummary summary;
    if (samples.empty()) {
        return summary;
    }
    // Starting from the first sample and not from zero keeps the origin out of the box of a stroke
    // that lies far from it.
    double left = samples.front().x();
    double right = left;
    double top = samples.front().y();
    double bottom = top;
    for (const InkInputSample& sample : samples) {
        left = std::min(left, sample.x());
        right = std::max(right, sample.x());
        top = std::min(top, sample.y());
        bottom = std::max(bottom, sample.y());
        // The flag is kept apart from the maximum, because a reported pressure of 0.0 leaves the
        // maximum at 0.0, just as no report at all does.
        if (sample.pressureAvailable()) {
            summary.anyReportedPressure = true;
            summary.largestReportedPressure =
                std::max(summary.largestReportedPressure, sample.pressure());
        }
    }
    summary.extent = BoardBounds(left, top, right, bottom);
    return summary;
}

// The two points keep their order, which gives an arrow its direction. Code that needs a box sorts
// them itself.
ShapeItem::ShapeItem(std::string id, Instant createdAt, ToolKind tool,
                     std::shared_ptr<const ToolStyle> style, double opacity, ShapeKind shapeKind,
                     BoardPoint start, BoardPoint end, TimeNotation createdAtNotation)
    : BoardItem(BoardItemKind::shape, std::move(id), createdAt, tool, std::move(style), opacity,
                createdAtNotation),
      shapeKind_(shapeKind),
      start_(start),
      end_(end) {}

// The font size is stored as given; the limits of 8 and 96 apply only when the bounds are worked
// out.
TextAnnotationItem::TextAnnotationItem(std::string id, Instant createdAt, ToolKind tool,
                                       std::shared_ptr<const ToolStyle> style, double opacity,
                                       BoardPoint anchor, std::string text, double fontSize,
                                       TimeNotation createdAtNotation)
    : BoardItem(BoardItemKind::textAnnotation, std::move(id), createdAt, tool, std::move(style),
                opacity, createdAtNotation),
      anchor_(anchor),
      text_(std::move(text)),
      fontSize_(fontSize) {}

// The radius leaves out the outline, of which the bounds add half the thickness.
NumberedMarkerItem::NumberedMarkerItem(std::string id, Instant createdAt, ToolKind tool,
                                       std::shared_ptr<const ToolStyle> style, double opacity,
                                       BoardPoint center, std::int64_t number, double radius,
                                       TimeNotation createdAtNotation)
    : BoardItem(BoardItemKind::numberedMarker, std::move(id), createdAt, tool, std::move(style),
                opacity, createdAtNotation),
      center_(center),
      number_(number),
      radius_(radius) {}

}  // namespace corvane
