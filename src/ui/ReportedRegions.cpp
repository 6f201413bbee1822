/*
 * Turns the rectangles that views reported into the list of areas that take clicks. A rectangle
 * can outlast the showing of its view, so its presence alone is not enough: interactive also
 * checks the flags in ShownViews, or popupMenuOpen for the menu.
 */
#include "ui/ReportedRegions.h"

namespace corvane {

namespace {

OverlayInteractiveRegion regionOf(const QRectF& rect) {
    return {.left = rect.left(), .top = rect.top(), .right = rect.right(), .bottom = rect.bottom()};
}

}  // namespace

std::vector<OverlayInteractiveRegion> ReportedRegions::interactive(const ShownViews& shown) const {
    std::vector<OverlayInteractiveRegion> regions;
    if (!shown.boardVisible) {
        return regions;
    }
    const QRectF viewport(QPointF(0.0, 0.0), shown.viewport);
    if (shown.menuVisible && toolbar) {
        regions.push_back(regionOf(*toolbar));
    }
    if (shown.editingText && textEditor) {
        regions.push_back(regionOf(*textEditor));
    }
    if (shown.toolbarDragging) {
        // The pointer keeps reaching the page while it drags the toolbar off the toolbar.
        regions.push_back(regionOf(viewport));
    }
    if (popupMenuOpen) {
        // Until the menu has measured itself, all of it may be anywhere.
        regions.push_back(regionOf(popupMenu.value_or(viewport)));
    }
    if (shown.menuVisible && shown.dockedPanel == DockedPanel::displays && displayPanel) {
        regions.push_back(regionOf(*displayPanel));
    }
    if (shown.menuVisible && shown.dockedPanel == DockedPanel::settings && settingsPanel) {
        regions.push_back(regionOf(*settingsPanel));
    }
    return regions;
}

bool ReportedRegions::panelMeasured(std::optional<DockedPanel> docked) const {
    // An empty `docked` equals neither panel and so counts as measured; only an open panel without
    // a rectangle gives false.
    return !((docked == DockedPanel::settings && !settingsPanel) ||
             (docked == DockedPanel::displays && !displayPanel));
}

// As popupMenuOpen is kept, an open menu on a visible board takes the whole viewport until its
// rectangle is reported again.
void ReportedRegions::clearAll() {
    popupMenu.reset();
    toolbar.reset();
    displayPanel.reset();
    settingsPanel.reset();
    textEditor.reset();
    ++revision;
}

}  // namespace corvane
