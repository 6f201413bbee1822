/*
 * Builds the strokes, shapes, texts, markers and sessions that the rendering tests draw. A style
 * and, for strokes, a list of samples go into an item builder, and sessionWith puts the finished
 * items on a new board. Items and styles are shared and const, so one can be used in several
 * places without a copy. Items are stamped with the epoch and samples count from there, so no
 * result depends on the clock.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardItem.h"
#include "board/BoardSession.h"
#include "board/ItemList.h"
#include "time/Instant.h"
#include "tools/ToolStyle.h"

// Builders for the items and sessions of the rendering tests: only what a test cares about is
// named.
namespace corvane::testing {

inline Instant atMillis(std::int64_t millis) {
    return instantFromEpochMicros(millis * 1000);
}

// kind and thickness overwrite what fields holds for them, so pass those two as arguments and use
// fields for the rest.
inline std::shared_ptr<const ToolStyle> brushStyle(BrushKind kind, double thickness = 4.0,
                                                   ToolStyle::Fields fields = {}) {
    fields.brushKind = kind;
    fields.thickness = thickness;
    return ToolStyle::create(std::move(fields));
}

// Pressure is fixed at 1.0 with a false flag after it, where penSample passes the caller's
// pressure and true.
inline InkInputSample sampleAtTime(double x, double y, Instant time) {
    return InkInputSample(1, x, y, time, 1.0, false, InputDeviceKind::mouse);
}

// Samples made without a time all share instant zero, so pass times where their spacing matters.
inline InkInputSample penSample(double x, double y, double pressure, Instant time = atMillis(0)) {
    return InkInputSample(1, x, y, time, pressure, true, InputDeviceKind::pen);
}

// Samples along a straight line, one every `stepMillis`.
inline std::vector<InkInputSample> lineSamples(double x0, double y0, double x1, double y1,
                                               int count, std::int64_t stepMillis = 10) {
    // Both ends are included: from x = 0 to 100 with a count of 5 the samples lie at 0, 25, 50, 75
    // and 100, at 0 to 40 ms. A count of 1 gives the start alone, without dividing by zero, and a
    // count of 0 gives an empty list.
    std::vector<InkInputSample> samples;
    for (int i = 0; i < count; ++i) {
        const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
        samples.push_back(
            sampleAtTime(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, atMillis(stepMillis * i)));
    }
    return samples;
}

// Strokes share the id "s" unless one is given, so name them when a test tells them apart by id.
inline std::shared_ptr<const StrokeItem> strokeOf(std::vector<InkInputSample> samples,
                                                  std::shared_ptr<const ToolStyle> style,
                                                  ToolKind tool = ToolKind::pen,
                                                  std::string id = "s", double opacity = 1.0) {
    return std::make_shared<const StrokeItem>(std::move(id), atMillis(0), tool, std::move(style),
                                              opacity, std::move(samples));
}

// The tool is not derived from kind: it stays ToolKind::line for every shape unless the caller
// passes another. The id is the same for all shapes too.
inline std::shared_ptr<const ShapeItem> shapeOf(ShapeKind kind, BoardPoint start, BoardPoint end,
                                                std::shared_ptr<const ToolStyle> style,
                                                ToolKind tool = ToolKind::line,
                                                double opacity = 1.0) {
    return std::make_shared<const ShapeItem>("shape", atMillis(0), tool, std::move(style), opacity,
                                             kind, start, end);
}

// Opacity is fixed at 1.0 here, while strokes, shapes and markers accept one.
inline std::shared_ptr<const TextAnnotationItem> textOf(BoardPoint anchor, std::string text,
                                                        double fontSize,
                                                        std::shared_ptr<const ToolStyle> style) {
    return std::make_shared<const TextAnnotationItem>("text", atMillis(0), ToolKind::text,
                                                      std::move(style), 1.0, anchor,
                                                      std::move(text), fontSize);
}

inline std::shared_ptr<const NumberedMarkerItem> markerOf(BoardPoint center, std::int64_t number,
                                                          double radius,
                                                          std::shared_ptr<const ToolStyle> style,
                                                          double opacity = 1.0) {
    return std::make_shared<const NumberedMarkerItem>("marker", atMillis(0),
                                                      ToolKind::numberedMarker, std::move(style),
                                                      opacity, center, number, radius);
}

// Only the background and the items are replaced; everything else keeps the values of a new board.
inline BoardSessionPtr sessionWith(
    ItemList items, BoardBackgroundMode background = BoardBackgroundMode::transparent) {
    return BoardSession::newBoard()->copyWith(
        {.backgroundMode = background, .items = makeItemList(std::move(items))});
}

}  // namespace corvane::testing
