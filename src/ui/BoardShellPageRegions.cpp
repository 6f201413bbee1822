// The board page's interactive regions: what must keep receiving clicks while the overlay passes
// clicks through, sent to the host whenever it changes.
#include "ui/BoardShellPage.h"
#include "ui/FloatingBoardToolbar.h"

namespace corvane {

namespace {

OverlayInteractiveRegion regionOf(const QRectF& rect) {
    return {.left = rect.left(), .top = rect.top(), .right = rect.right(), .bottom = rect.bottom()};
}

}  // namespace

std::vector<OverlayInteractiveRegion> BoardShellPage::currentInteractiveRegions() const {
    std::vector<OverlayInteractiveRegion> regions;
    if (session()->visibility() != BoardVisibility::visible) {
        return regions;
    }
    const QRectF viewport(QPointF(0.0, 0.0), viewportSize_);
    if (menuVisible_ && toolbarRegion_) {
        regions.push_back(regionOf(*toolbarRegion_));
    }
    if (editingTextAnnotationId_ && textEditorRegion_) {
        regions.push_back(regionOf(*textEditorRegion_));
    }
    if (toolbarDragging_) {
        // The pointer keeps reaching the page while it drags the toolbar off the toolbar.
        regions.push_back(regionOf(viewport));
    }
    if (popupMenuOpen_) {
        // Until the menu has measured itself, all of it may be anywhere.
        regions.push_back(regionOf(popupMenuRegion_.value_or(viewport)));
    }
    if (menuVisible_ && dockedPanel_ == DockedPanel::displays && displayPanelRegion_) {
        regions.push_back(regionOf(*displayPanelRegion_));
    }
    if (menuVisible_ && dockedPanel_ == DockedPanel::settings && settingsPanelRegion_) {
        regions.push_back(regionOf(*settingsPanelRegion_));
    }
    return regions;
}

void BoardShellPage::setDevicePixelRatioSource(std::function<double()> source) {
    devicePixelRatioSource_ = std::move(source);
}

double BoardShellPage::currentDevicePixelRatio() const {
    return devicePixelRatioSource_ ? devicePixelRatioSource_() : devicePixelRatioF();
}

void BoardShellPage::scheduleInteractiveRegionUpdate(bool retryFailed) {
    retryFailedPending_ = retryFailedPending_ || retryFailed;
    if (regionUpdateScheduled_) {
        return;
    }
    regionUpdateScheduled_ = true;
    frames_.addPostFrameCallback([this, weak = std::weak_ptr<BoardShellPage*>(life_)] {
        if (weak.expired()) {
            return;
        }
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
    if (lastDevicePixelRatio_ && *lastDevicePixelRatio_ != ratio) {
        // The board keeps its physical size on a screen of another pixel ratio.
        clearTransientInputState();
        const BoardRescaleResult rescaled =
            session()->rescaleCoordinates(*lastDevicePixelRatio_ / ratio);
        if (rescaled.ok()) {
            sessionController_.replace(rescaled.session);
        }
        requestRebuild();
        nativeInk_.forceRefresh();
    }
    lastDevicePixelRatio_ = ratio;

    // A docked panel publishes once its reporter has measured it.
    if ((dockedPanel_ == DockedPanel::settings && !settingsPanelRegion_) ||
        (dockedPanel_ == DockedPanel::displays && !displayPanelRegion_)) {
        return;
    }
    const InteractiveRegionPublisher::Decision decision =
        regionPublisher_.publish({.regions = currentInteractiveRegions(),
                                  .devicePixelRatio = ratio,
                                  .panel = dockedPanel_,
                                  .panelRevision = dockedPanelRevision_},
                                 retryFailed);
    if (decision == InteractiveRegionPublisher::Decision::alreadyApplied) {
        confirmedDockedPanel_ = dockedPanel_;
        rollbackOnRejection_ = false;
    }
}

void BoardShellPage::onRegionRequestFinished(const InteractiveRegionPublisher::Outcome& outcome) {
    if (!mounted()) {
        return;
    }
    if (outcome.accepted) {
        if (outcome.sameRevision) {
            confirmedDockedPanel_ = outcome.request.panel;
            rollbackOnRejection_ = false;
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
    const bool rollback = rollbackOnRejection_ && dockedPanel_ != confirmedDockedPanel_;
    if (rollback) {
        setDockedPanel(confirmedDockedPanel_, false);
    }
    suspendAfterRefusedHostStep();
    if (rollback) {
        scheduleInteractiveRegionUpdate();
    }
}

void BoardShellPage::setReportedToolbarRegion(std::optional<QRectF> region) {
    if (!mounted() || region == toolbarRegion_) {
        return;
    }
    toolbarRegion_ = region;
    requestRebuild();
    publishInteractiveRegions(true);
}

void BoardShellPage::setReportedPanelRegion(DockedPanel panel, std::optional<QRectF> region) {
    if (!mounted()) {
        return;
    }
    std::optional<QRectF>& slot =
        panel == DockedPanel::settings ? settingsPanelRegion_ : displayPanelRegion_;
    if (region == slot) {
        return;
    }
    slot = region;
    requestRebuild();
    publishInteractiveRegions(true);
}

void BoardShellPage::clearAllReportedRegions() {
    popupMenuRegion_.reset();
    toolbarRegion_.reset();
    displayPanelRegion_.reset();
    settingsPanelRegion_.reset();
    textEditorRegion_.reset();
    ++reportedRegionRevision_;
}

void BoardShellPage::activatePopupMenuCapture() {
    if (!mounted() || popupMenuOpen_) {
        return;
    }
    popupMenuOpen_ = true;
    popupMenuRegion_.reset();
    requestRebuild();
    publishInteractiveRegions(true);
}

void BoardShellPage::setPopupMenuRegion(QRectF region) {
    if (!mounted() || !popupMenuOpen_ || popupMenuRegion_ == region) {
        return;
    }
    popupMenuRegion_ = region;
    requestRebuild();
    publishInteractiveRegions(true);
}

void BoardShellPage::deactivatePopupMenuCapture() {
    if (!mounted() || !popupMenuOpen_) {
        return;
    }
    closePopupMenu();
    popupMenuOpen_ = false;
    popupMenuRegion_.reset();
    requestRebuild();
    publishInteractiveRegions(true);
}

void BoardShellPage::closePopupMenu() {
    if (popupMenuOpen_) {
        toolbar_->closeBrushPresetMenu();
    }
}

void BoardShellPage::closeMenuSurfaces() {
    closePopupMenu();
    setDockedPanel(std::nullopt, false);
    confirmedDockedPanel_.reset();
    toolbarDragging_ = false;
    popupMenuOpen_ = false;
    popupMenuRegion_.reset();
    toolbarGrabOffset_.reset();
    toolbarRegion_.reset();
    ++reportedRegionRevision_;
}

void BoardShellPage::scheduleInitialVisibleOverlayPublish() {
    if (initialOverlayPublishScheduled_ || session()->visibility() != BoardVisibility::visible) {
        return;
    }
    initialOverlayPublishScheduled_ = true;
    frames_.addPostFrameCallback([this, weak = std::weak_ptr<BoardShellPage*>(life_)] {
        if (!weak.expired() && session()->visibility() == BoardVisibility::visible) {
            interaction_->publishInitialVisible();
        }
    });
}

}  // namespace corvane
