#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/BoardBounds.h"
#include "board/BoardPoint.h"
#include "board/InkInputSample.h"
#include "time/Instant.h"
#include "time/TimeNotation.h"
#include "tools/ToolKind.h"
#include "tools/ToolStyle.h"

namespace corvane {

// The geometric shape of a `ShapeItem`; the underlying value is its index, files store the name.
enum class ShapeKind : std::uint8_t { line = 0, arrow = 1, rectangle = 2, ellipse = 3 };

inline constexpr std::array<ShapeKind, 4> kAllShapeKinds = {
    ShapeKind::line, ShapeKind::arrow, ShapeKind::rectangle, ShapeKind::ellipse};

// "line", "arrow", "rectangle" or "ellipse".
std::string_view shapeKindName(ShapeKind kind);
// The shape kind with exactly that name (case-sensitive), or none.
std::optional<ShapeKind> shapeKindFromName(std::string_view name);

// The four item kinds. The set is closed: `BoardItem` can only be derived by these four.
enum class BoardItemKind : std::uint8_t { stroke, shape, textAnnotation, numberedMarker };

class StrokeItem;
class ShapeItem;
class TextAnnotationItem;
class NumberedMarkerItem;

// One piece of board content. Items are immutable and compare by identity only: hold them as
// `std::shared_ptr<const BoardItem>`; two items with equal fields are different items, and the
// board session and rescaling rely on that. A changed item is always a new item.
class BoardItem {
  public:
    virtual ~BoardItem() = default;
    BoardItem(const BoardItem&) = delete;
    BoardItem& operator=(const BoardItem&) = delete;

    BoardItemKind kind() const { return kind_; }
    // The item's identity within a board; uniqueness is the caller's business.
    const std::string& id() const { return id_; }
    // When the item was started, and how that time was written where the item was read from
    // (items made now are local). Every constructor takes the notation last, local by default.
    Instant createdAt() const { return createdAt_; }
    TimeNotation createdAtNotation() const { return createdAtNotation_; }
    // The tool that made the item.
    ToolKind tool() const { return tool_; }
    // The style in force when the item was made; never null.
    const std::shared_ptr<const ToolStyle>& style() const { return style_; }
    // The item's own opacity factor (1.0 for drawn items); fading ink derives from it.
    double opacity() const { return opacity_; }

    // The item as its kind, or null when it is another kind.
    const StrokeItem* asStroke() const;
    const ShapeItem* asShape() const;
    const TextAnnotationItem* asTextAnnotation() const;
    const NumberedMarkerItem* asNumberedMarker() const;

  private:
    friend class StrokeItem;
    friend class ShapeItem;
    friend class TextAnnotationItem;
    friend class NumberedMarkerItem;

    // A null style takes the shared default style, so that no item is without one.
    BoardItem(BoardItemKind kind, std::string id, Instant createdAt, ToolKind tool,
              std::shared_ptr<const ToolStyle> style, double opacity,
              TimeNotation createdAtNotation);

    BoardItemKind kind_;
    TimeNotation createdAtNotation_;
    std::string id_;
    Instant createdAt_;
    ToolKind tool_;
    std::shared_ptr<const ToolStyle> style_;
    double opacity_;
};

using BoardItemPtr = std::shared_ptr<const BoardItem>;

// A free-hand stroke: its samples in input order.
class StrokeItem final : public BoardItem {
    struct SharingKey {
        explicit SharingKey() = default;
    };

  public:
    using SampleList = std::vector<InkInputSample>;

    // The usual constructor: the samples are copied into a list of the item's own, so later
    // changes to the caller's list do not reach it. A stroke without samples is valid.
    StrokeItem(std::string id, Instant createdAt, ToolKind tool,
               std::shared_ptr<const ToolStyle> style, double opacity, SampleList samples,
               TimeNotation createdAtNotation = TimeNotation::local);

    // Only for the drawing draft of the stroke in progress: the item keeps the given list by
    // reference, so it sees samples the draft appends later. Such an item must never enter a
    // board session; the draft commits a copy made through the usual constructor.
    static std::shared_ptr<const StrokeItem> sharingSamples(
        std::string id, Instant createdAt, ToolKind tool, std::shared_ptr<const ToolStyle> style,
        double opacity, std::shared_ptr<const SampleList> samples);

    StrokeItem(SharingKey, std::string id, Instant createdAt, ToolKind tool,
               std::shared_ptr<const ToolStyle> style, double opacity,
               std::shared_ptr<const SampleList> samples);

    const SampleList& samples() const { return *samples_; }
    // True when at least one sample carries a device-reported pressure.
    bool hasPressureSamples() const { return summary().anyReportedPressure; }
    // The largest device-reported pressure, starting from 0.0; 0.0 without reported pressure.
    double largestReportedPressure() const { return summary().largestReportedPressure; }
    // The smallest box holding every sample position (from the first sample, then minima and
    // maxima over the rest); none for a stroke without samples.
    std::optional<BoardBounds> sampleExtent() const { return summary().extent; }

  private:
    // Facts about the samples that the eraser asks for at every position, kept with the stroke
    // so that each question costs no pass over the samples.
    struct SampleSummary {
        std::optional<BoardBounds> extent;
        bool anyReportedPressure = false;
        double largestReportedPressure = 0.0;
    };

    static SampleSummary summarise(const SampleList& samples);
    // A draft's shared list can still grow, so only an owned list has a lasting summary.
    SampleSummary summary() const { return sharesSamples_ ? summarise(*samples_) : summary_; }

    std::shared_ptr<const SampleList> samples_;
    bool sharesSamples_;
    SampleSummary summary_;
};

// A line or arrow from `start` to `end`, or a rectangle or ellipse filling the box they span
// (whichever corners they are).
class ShapeItem final : public BoardItem {
  public:
    ShapeItem(std::string id, Instant createdAt, ToolKind tool,
              std::shared_ptr<const ToolStyle> style, double opacity, ShapeKind shapeKind,
              BoardPoint start, BoardPoint end,
              TimeNotation createdAtNotation = TimeNotation::local);

    ShapeKind shapeKind() const { return shapeKind_; }
    BoardPoint start() const { return start_; }
    BoardPoint end() const { return end_; }

  private:
    ShapeKind shapeKind_;
    BoardPoint start_;
    BoardPoint end_;
};

// A text whose box has its top-left corner at `anchor`; `fontSize` in logical pixels.
class TextAnnotationItem final : public BoardItem {
  public:
    TextAnnotationItem(std::string id, Instant createdAt, ToolKind tool,
                       std::shared_ptr<const ToolStyle> style, double opacity, BoardPoint anchor,
                       std::string text, double fontSize,
                       TimeNotation createdAtNotation = TimeNotation::local);

    BoardPoint anchor() const { return anchor_; }
    // UTF-8.
    const std::string& text() const { return text_; }
    double fontSize() const { return fontSize_; }

  private:
    BoardPoint anchor_;
    std::string text_;
    double fontSize_;
};

// A numbered disc of `radius` around `center`.
class NumberedMarkerItem final : public BoardItem {
  public:
    NumberedMarkerItem(std::string id, Instant createdAt, ToolKind tool,
                       std::shared_ptr<const ToolStyle> style, double opacity, BoardPoint center,
                       std::int64_t number, double radius,
                       TimeNotation createdAtNotation = TimeNotation::local);

    BoardPoint center() const { return center_; }
    std::int64_t number() const { return number_; }
    double radius() const { return radius_; }

  private:
    BoardPoint center_;
    std::int64_t number_;
    double radius_;
};

// Calls `visitor` with the item as its own kind; every kind must be handled.
template <class Visitor>
decltype(auto) visitBoardItem(const BoardItem& item, Visitor&& visitor) {
    switch (item.kind()) {
        case BoardItemKind::stroke:
            return visitor(static_cast<const StrokeItem&>(item));
        case BoardItemKind::shape:
            return visitor(static_cast<const ShapeItem&>(item));
        case BoardItemKind::textAnnotation:
            return visitor(static_cast<const TextAnnotationItem&>(item));
        case BoardItemKind::numberedMarker:
            break;
    }
    return visitor(static_cast<const NumberedMarkerItem&>(item));
}

}  // namespace corvane
