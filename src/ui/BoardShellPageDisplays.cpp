// What the board page does when the overlay changed displays.
#include "ui/BoardShellPage.h"
#include "ui/FloatingLayout.h"

namespace corvane {

void BoardShellPage::selectDisplay(const OverlayDisplayInfo& display) {
    displays_.select(display);
}

toolkit::Future<bool> BoardShellPage::ensureDisplayReady() {
    return displays_.ensureReady();
}

void BoardShellPage::onDisplaySelected() {
    settings_.noteDrawingDefaults(false);
    if (panel_.shown == DockedPanel::displays) {
        setDockedPanel(std::nullopt, false);
        panel_.confirmed.reset();
    }
    // The toolbar starts again at the top centre of the display it is now on.
    toolbarPlacement_.initialized = false;
    toolbarPlacement_.position = FloatingLayout::initialToolbarPosition(viewportSize_);
    requestRebuild();
    scheduleInteractiveRegionUpdate();
}

void BoardShellPage::onDisplayTopologyReloaded() {
    toolbarPlacement_.position = clampedToolbarPosition();
    requestRebuild();
    scheduleInteractiveRegionUpdate();
}

}  // namespace corvane
