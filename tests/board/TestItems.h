/*
 * Builds styles, input samples and board items for tests, filling in every constructor argument a
 * test does not name. The item builders take their style from styleWithThickness and their times
 * from at, so items come out equal from run to run. Items are returned as shared pointers to
 * const, which lets one item sit in several lists.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardItem.h"
#include "time/Instant.h"
#include "tools/ToolStyle.h"

// Small builders for board items in tests: only the fields a test cares about are named.
namespace corvane::testing {

inline Instant at(std::int64_t micros) {
    return instantFromEpochMicros(micros);
}

// Every field but the thickness keeps its ToolStyle default.
inline std::shared_ptr<const ToolStyle> styleWithThickness(double thickness) {
    return ToolStyle::create({.thickness = thickness});
}

// A mouse sample passes pressure 1.0 with false, where the pen builder below passes its own
// pressure with true.
inline InkInputSample sampleAt(double x, double y, Instant time = at(0)) {
    return InkInputSample(1, x, y, time, 1.0, false, InputDeviceKind::mouse);
}

inline InkInputSample pressureSampleAt(double x, double y, double pressure, Instant time = at(0)) {
    return InkInputSample(1, x, y, time, pressure, true, InputDeviceKind::pen);
}

// The default ids are fixed texts, so a test that needs two strokes with different ids must name
// them.
inline std::shared_ptr<const StrokeItem> makeStroke(std::vector<InkInputSample> samples,
                                                    double thickness = 4.0,
                                                    ToolKind tool = ToolKind::pen,
                                                    std::string id = "stroke",
                                                    Instant createdAt = at(0)) {
    return std::make_shared<const StrokeItem>(
        std::move(id), createdAt, tool, styleWithThickness(thickness), 1.0, std::move(samples));
}

// The tool is rectangle for every kind, so tell shapes apart by kind.
inline std::shared_ptr<const ShapeItem> makeShape(ShapeKind kind, BoardPoint start, BoardPoint end,
                                                  double thickness = 4.0,
                                                  std::string id = "shape") {
    return std::make_shared<const ShapeItem>(std::move(id), at(0), ToolKind::rectangle,
                                             styleWithThickness(thickness), 1.0, kind, start, end);
}

inline std::shared_ptr<const TextAnnotationItem> makeText(BoardPoint anchor, std::string text,
                                                          double fontSize,
                                                          std::string id = "text") {
    return std::make_shared<const TextAnnotationItem>(std::move(id), at(0), ToolKind::text,
                                                      styleWithThickness(4.0), 1.0, anchor,
                                                      std::move(text), fontSize);
}

// Radius comes before number here, but the constructor takes number first; keep the swap when
// changing either list.
inline std::shared_ptr<const NumberedMarkerItem> makeMarker(BoardPoint center, double radius,
                                                            double thickness = 2.0,
                                                            std::int64_t number = 1,
                                                            std::string id = "marker") {
    return std::make_shared<const NumberedMarkerItem>(
        std::move(id), at(0), ToolKind::numberedMarker, styleWithThickness(thickness), 1.0, center,
        number, radius);
}

}  // namespace corvane::testing
