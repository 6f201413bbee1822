// The board page's host pen samples: the stroke they could extend and what is logged of them.
#include "ui/BoardShellPage.h"

namespace corvane {

// Takes a pen sample from the host and offers it to the filter together with the state of the
// stroke being drawn. A sample that extends the stroke is appended to the draft, counted, logged
// and followed by a rebuild; a rejected one ends here.
void BoardShellPage::handleNativeInkSample(const InkInputSample& sample) {
    if (!mounted()) {
        return;
    }
    const BoardItemPtr& item = drawingDraft_.item();
    const auto samples = drawingDraft_.samples();
    // lastSample points into the sample list held by the local above, so that local must stay in
    // scope until the filter has finished. It is null when there is no list or an empty one.
    const NativeInkStrokeState stroke{
        .boardInputEnabled = pointer_.boardTakesInput(),
        .activePointer = pointer_.activePointer(),
        .drawingStroke = item && item->asStroke() != nullptr,
        .lastSample = samples && !samples->empty() ? &samples->back() : nullptr,
        .viewportWidth = viewportSize_.width(),
        .viewportHeight = viewportSize_.height(),
    };
    // The regions are passed as a callback, so they are worked out just when the filter asks for
    // them.
    if (!nativeSampleFilter_.extendsStroke(sample, stroke,
                                           [this] { return currentInteractiveRegions(); })) {
        return;
    }
    drawingDraft_.append(sample, true);
    recordNativeInputSampleAccepted(sample);
    requestRebuild();
}

void BoardShellPage::recordNativeInputSampleAccepted(const InkInputSample& sample) {
    const NativeInputSampleCounts& counts = nativeSampleFilter_.countAccepted(sample);
    // The event carries counts and the device kind, but no position or pressure value of the
    // sample.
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
