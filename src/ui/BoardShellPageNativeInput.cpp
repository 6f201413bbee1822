// The board page's host pen samples: which of them extend the stroke being drawn.
#include "ui/BoardShellPage.h"

namespace corvane {

void BoardShellPage::handleNativeInkSample(const InkInputSample& sample) {
    if (!mounted() || !shouldAcceptNativeInkSample(sample)) {
        return;
    }
    drawingDraft_.append(sample, true);
    recordNativeInputSampleAccepted(sample);
    requestRebuild();
}

bool BoardShellPage::shouldAcceptNativeInkSample(const InkInputSample& sample) const {
    // A host sample never starts a stroke: only a pointer-down from the page's own input does.
    if (!canHandleBoardInput()) {
        return false;
    }
    if (!activePointer_ || *activePointer_ == kReservedPointerId) {
        return false;
    }
    const BoardItemPtr& item = drawingDraft_.item();
    if (!item || item->asStroke() == nullptr) {
        return false;
    }
    if (!isSampleInViewport(sample) || isSampleInInteractiveRegion(sample)) {
        return false;
    }
    const auto samples = drawingDraft_.samples();
    if (!samples || samples->empty()) {
        return true;
    }
    const InkInputSample& last = samples->back();
    if (sample.timestamp() < last.timestamp()) {
        return false;
    }
    return sample.x() != last.x() || sample.y() != last.y();
}

bool BoardShellPage::isSampleInViewport(const InkInputSample& sample) const {
    // Written so that a coordinate that is not a number fails every comparison.
    return sample.x() >= 0.0 && sample.x() <= viewportSize_.width() && sample.y() >= 0.0 &&
           sample.y() <= viewportSize_.height();
}

bool BoardShellPage::isSampleInInteractiveRegion(const InkInputSample& sample) const {
    // Edges belong to the region: a sample on the toolbar's border is the toolbar's.
    for (const OverlayInteractiveRegion& region : currentInteractiveRegions()) {
        if (sample.x() >= region.left && sample.x() <= region.right && sample.y() >= region.top &&
            sample.y() <= region.bottom) {
            return true;
        }
    }
    return false;
}

void BoardShellPage::recordNativeInputSampleAccepted(const InkInputSample& sample) {
    NativeInputSampleCounts& counts = nativeSampleCounts_;
    ++counts.samples;
    if (sample.pressureAvailable()) {
        ++counts.pressureAvailable;
    }
    if (sample.tiltX() && sample.tiltY()) {
        ++counts.tiltAvailable;
    }
    if (sample.azimuth()) {
        ++counts.azimuthAvailable;
    }
    record(
        DiagnosticEvent(DiagnosticCategory::nativeInput, "native_input.sample_accepted",
                        DiagnosticSeverity::debug, now(),
                        {{"sampleCount", counts.samples},
                         {"pressureAvailableCount", counts.pressureAvailable},
                         {"tiltAvailableCount", counts.tiltAvailable},
                         {"azimuthAvailableCount", counts.azimuthAvailable},
                         {"deviceKind", std::string(inputDeviceKindName(sample.deviceKind()))}}));
}

}  // namespace corvane
