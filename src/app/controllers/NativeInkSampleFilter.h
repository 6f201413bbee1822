#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/controllers/OverlayInteractiveRegion.h"
#include "board/InkInputSample.h"

namespace corvane {

// How many host pen samples extended strokes, and how many of them carried each optional reading.
struct NativeInputSampleCounts {
    std::int64_t samples = 0;
    std::int64_t pressureAvailable = 0;
    std::int64_t tiltAvailable = 0;
    std::int64_t azimuthAvailable = 0;
    friend bool operator==(const NativeInputSampleCounts&,
                           const NativeInputSampleCounts&) = default;
};

// The stroke a host pen sample could extend, as the board page sees it when the sample arrives.
struct NativeInkStrokeState {
    // Whether the board takes input at all (shown, drawing, not suspended).
    bool boardInputEnabled = false;
    // The pointer of the gesture under way, none without one.
    std::optional<std::int64_t> activePointer;
    // Whether the item being drawn is a stroke.
    bool drawingStroke = false;
    // The last sample of that stroke, none before its first.
    const InkInputSample* lastSample = nullptr;
    double viewportWidth = 0.0;
    double viewportHeight = 0.0;
};

// Which pen samples from the host extend the stroke being drawn, and how many did. A host sample
// never starts a stroke: only a pointer-down from the page's own input does.
class NativeInkSampleFilter {
  public:
    using Regions = std::vector<OverlayInteractiveRegion>;

    // `reservedPointerId` is the pointer of gestures that never draw.
    explicit NativeInkSampleFilter(std::int64_t reservedPointerId)
        : reservedPointerId_(reservedPointerId) {}

    // Whether `sample` extends the stroke: one the page started, inside the viewport, outside
    // every interactive region, not older than the last sample and not on its position.
    // `regions` is asked only for a sample that passed every other check.
    bool extendsStroke(const InkInputSample& sample, const NativeInkStrokeState& stroke,
                       const std::function<Regions()>& regions) const;

    // Counts a sample that extended a stroke; answers the counts with it.
    const NativeInputSampleCounts& countAccepted(const InkInputSample& sample);
    const NativeInputSampleCounts& counts() const { return counts_; }

  private:
    std::int64_t reservedPointerId_;
    NativeInputSampleCounts counts_;
};

}  // namespace corvane
