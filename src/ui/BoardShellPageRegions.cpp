// The board page's interactive regions: what must keep receiving clicks while the overlay passes
// clicks through, sent to the host whenever it changes.
#include "ui/BoardShellPage.h"
#include "ui/FloatingBoardToolbar.h"

namespace corvane {

// Keeps the host's click regions in step with the page. Toolbar, panel, popup menu and text editor
// report their rectangles into regions_, and publishInteractiveRegions sends the combined set,
// either at once or through one callback after the frame. The host's answer arrives in
// onRegionRequestFinished, which confirms the docked panel or, on a refusal, may return to the
// last confirmed one. Publishing also notices a changed pixel ratio and rescales the board before
// the regions are computed.
std::vector<OverlayInteractiveRegion> BoardShellPage::currentInteractiveRegions() const {
    return regions_.interactive(
        {.boardVisible = session()->visibility() == BoardVisibility::visible,
         .viewport = viewportSize_,
         .menuVisible = menuVisible_,
         .editingText = editingTextAnnotationId_.has_value(),
         .toolbarDragging = toolbarPlacement_.dragging,
         .dockedPanel = panel_.shown});
}

void BoardShellPage::setDevicePixelRatioSource(std::function<double()> source) {
    devicePixelRatioSource_ = std::move(source);
}

double BoardShellPage::currentDevicePixelRatio() const {
    // Without an installed source the widget's own ratio is used.
    return devicePixelRatioSource_ ? devicePixelRatioSource_() : devicePixelRatioF();
}

void BoardShellPage::scheduleInteractiveRegionUpdate(bool retryFailed) {
    // Requests before the next frame merge into one, and a wish to retry is not lost: calls with
    // false, true and false publish once, with retry true.
    retryFailedPending_ = retryFailedPending_ || retryFailed;
    if (regionUpdateScheduled_) {
        return;
    }
    regionUpdateScheduled_ = true;
    frames_.addPostFrameCallback([this, watch = life_.watch()] {
        if (!watch.get()) {
            return;
        }
        // Cleared before publishing, so that a request made during the publish schedules a new
        // callback instead of being swallowed.
        regionUpdateScheduled_ = false;
        const bool retry = std::exchange(retryFailedPending_, false);
        publishInteractiveRegions(retry);
    });
}

void BoardShellPage::publishInteractiveRegions(bool retryFailed) {
    if (!mounted()) {
        return;
    }
    const double ratio = currentDevicePixelRatio();
    // The first publish has no earlier ratio to compare with and rescales nothing.
    if (lastDevicePixelRatio_ && *lastDevicePixelRatio_ != ratio) {
        // The board keeps its physical size on a screen of another pixel ratio.
        clearTransientInputState();
        // The factor is the old ratio over the new one. Going from 1.0 to 2.0 gives 0.5, so x =
        // 200 becomes 100, which is still 200 physical pixels.
        const BoardRescaleResult rescaled =
            session()->rescaleCoordinates(*lastDevicePixelRatio_ / ratio);
        if (rescaled.ok()) {
            sessionController_.replace(rescaled.session);
        }
        requestRebuild();
        nativeInk_.forceRefresh();
    }
    // Stored even if the rescale failed, so the same change of ratio is not applied by the next
    // publish.
    lastDevicePixelRatio_ = ratio;

    // A docked panel publishes once its reporter has measured it.
    if (!regions_.panelMeasured(panel_.shown)) {
        return;
    }
    const InteractiveRegionPublisher::Decision decision =
        regionPublisher_.publish({.regions = currentInteractiveRegions(),
                                  .devicePixelRatio = ratio,
                                  .panel = panel_.shown,
                                  .panelRevision = panel_.revision},
                                 retryFailed);
    // The panel counts as confirmed at once here, without waiting for onRegionRequestFinished.
    if (decision == InteractiveRegionPublisher::Decision::alreadyApplied) {
        panel_.confirmed = panel_.shown;
        panel_.rollbackOnRejection = false;
    }
}

void BoardShellPage::onRegionRequestFinished(const InteractiveRegionPublisher::Outcome& outcome) {
    if (!mounted()) {
        return;
    }
    if (outcome.accepted) {
        // An accepted request of an older panel revision confirms nothing, since the panel has
        // changed since it was sent.
        if (outcome.sameRevision) {
            panel_.confirmed = outcome.request.panel;
            panel_.rollbackOnRejection = false;
        }
        return;
    }
    if (!outcome.sameRevision) {
        // The panel changed while the host answered; the newer state publishes itself.
        scheduleInteractiveRegionUpdate();
        return;
    }
    record(DiagnosticEvent::nativeFailure("overlayInteraction", "setInteractiveRegions",
                                          outcome.failureCode));
    // Decided before setDockedPanel runs, because that call changes the panel state compared here;
    // the result is needed again after the suspension.
    const bool rollback = panel_.rollbackOnRejection && panel_.shown != panel_.confirmed;
    if (rollback) {
        setDockedPanel(panel_.confirmed, false);
    }
    suspendAfterRefusedHostStep();
    if (rollback) {
        scheduleInteractiveRegionUpdate();
    }
}

void BoardShellPage::setReportedToolbarRegion(std::optional<QRectF> region) {
    // An unchanged report stops here; otherwise each rebuild that reports the same rectangle would
    // request another one.
    if (!mounted() || region == regions_.toolbar) {
        return;
    }
    regions_.toolbar = region;
    requestRebuild();
    publishInteractiveRegions(true);
}

void BoardShellPage::setReportedPanelRegion(DockedPanel panel, std::optional<QRectF> region) {
    if (!mounted()) {
        return;
    }
    std::optional<QRectF>& slot = regions_.panel(panel);
    if (region == slot) {
        return;
    }
    slot = region;
    requestRebuild();
    publishInteractiveRegions(true);
}

void BoardShellPage::clearAllReportedRegions() {
    regions_.clearAll();
}

void BoardShellPage::activatePopupMenuCapture() {
    if (!mounted() || regions_.popupMenuOpen) {
        return;
    }
    regions_.popupMenuOpen = true;
    // The menu is open but not yet measured; its rectangle stays empty until setPopupMenuRegion
    // supplies it.
    regions_.popupMenu.reset();
    requestRebuild();
    publishInteractiveRegions(true);
}

void BoardShellPage::setPopupMenuRegion(QRectF region) {
    if (!mounted() || !regions_.popupMenuOpen || regions_.popupMenu == region) {
        return;
    }
    regions_.popupMenu = region;
    requestRebuild();
    publishInteractiveRegions(true);
}

void BoardShellPage::deactivatePopupMenuCapture() {
    if (!mounted() || !regions_.popupMenuOpen) {
        return;
    }
    // Must come before the flag is cleared, because closePopupMenu does nothing once popupMenuOpen
    // is false.
    closePopupMenu();
    regions_.popupMenuOpen = false;
    regions_.popupMenu.reset();
    requestRebuild();
    publishInteractiveRegions(true);
}

void BoardShellPage::closePopupMenu() {
    if (regions_.popupMenuOpen) {
        layers_.toolbar->closeBrushPresetMenu();
    }
}

void BoardShellPage::closeMenuSurfaces() {
    // Comes first for the same reason: the popup flag is cleared further down.
    closePopupMenu();
    setDockedPanel(std::nullopt, false);
    // With no confirmed panel left, a later refusal cannot bring back a panel that was closed
    // here.
    panel_.confirmed.reset();
    toolbarPlacement_.dragging = false;
    regions_.popupMenuOpen = false;
    regions_.popupMenu.reset();
    toolbarPlacement_.grabOffset.reset();
    regions_.toolbar.reset();
    ++regions_.revision;
}

void BoardShellPage::scheduleInitialVisibleOverlayPublish() {
    if (initialOverlayPublishScheduled_ || session()->visibility() != BoardVisibility::visible) {
        return;
    }
    // The flag is not cleared in the callback, so repeated calls do not queue a second publish.
    initialOverlayPublishScheduled_ = true;
    frames_.addPostFrameCallback([this, watch = life_.watch()] {
        // Visibility is tested again because the board can be hidden between scheduling and the
        // end of the frame.
        if (watch.get() != nullptr && session()->visibility() == BoardVisibility::visible) {
            interaction_->publishInitialVisible();
        }
    });
}

}  // namespace corvane
