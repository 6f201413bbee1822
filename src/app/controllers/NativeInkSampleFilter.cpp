/*
 * Decides whether a host pen sample may lengthen the stroke in progress, and tallies the samples
 * that did. The decision is const and leaves the counts alone, so the caller has to report an
 * accepted sample through countAccepted itself. Both rest on the caller's view of the stroke,
 * which is passed in anew with each sample.
 */
#include "app/controllers/NativeInkSampleFilter.h"

namespace corvane {

namespace {

bool inViewport(const InkInputSample& sample, const NativeInkStrokeState& stroke) {
    // Written so that a coordinate that is not a number fails every comparison.
    return sample.x() >= 0.0 && sample.x() <= stroke.viewportWidth && sample.y() >= 0.0 &&
           sample.y() <= stroke.viewportHeight;
}

bool inAnyRegion(const InkInputSample& sample, const NativeInkSampleFilter::Regions& regions) {
    // Edges belong to the region: a sample on the toolbar's border is the toolbar's.
    for (const OverlayInteractiveRegion& region : regions) {
        if (sample.x() >= region.left && sample.x() <= region.right && sample.y() >= region.top &&
            sample.y() <= region.bottom) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool NativeInkSampleFilter::extendsStroke(const InkInputSample& sample,
                                          const NativeInkStrokeState& stroke,
                                          const std::function<Regions()>& regions) const {
    if (!stroke.boardInputEnabled) {
        return false;
    }
    // The test for a missing pointer comes first because the dereference beside it needs a value.
    if (!stroke.activePointer || *stroke.activePointer == reservedPointerId_) {
        return false;
    }
    if (!stroke.drawingStroke) {
        return false;
    }
    if (!inViewport(sample, stroke) || inAnyRegion(sample, regions())) {
        return false;
    }
    if (stroke.lastSample == nullptr) {
        return true;
    }
    const InkInputSample& last = *stroke.lastSample;
    // Equal timestamps pass. After (5, 5) at 10 ms, a sample at (6, 5) and 10 ms extends the
    // stroke, while one at 9 ms is refused.
    if (sample.timestamp() < last.timestamp()) {
        return false;
    }
    return sample.x() != last.x() || sample.y() != last.y();
}

const NativeInputSampleCounts& NativeInkSampleFilter::countAccepted(const InkInputSample& sample) {
    ++counts_.samples;
    if (sample.pressureAvailable()) {
        ++counts_.pressureAvailable;
    }
    // Tilt counts only with both axes present; a single axis leaves this count as it was.
    if (sample.tiltX() && sample.tiltY()) {
        ++counts_.tiltAvailable;
    }
    if (sample.azimuth()) {
        ++counts_.azimuthAvailable;
    }
    return counts_;
}

}  // namespace corvane
