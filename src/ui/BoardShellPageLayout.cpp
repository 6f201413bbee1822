// Where the floating views of the board page sit, and dragging the toolbar.
#include <cmath>
#include <vector>

#include <QRect>

#include "ui/BoardDisplayPanel.h"
#include "ui/BoardSettingsPanel.h"
#include "ui/BoardShellPage.h"
#include "ui/FloatingBoardToolbar.h"
#include "ui/FloatingLayout.h"
#include "ui/InteractiveRegionReporter.h"
#include "ui/RecordingHud.h"

namespace corvane {

namespace {

// Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11.
QPoint pixelPosition(QPointF position) {
    // Layout results are finite; rounding keeps views on whole logical pixels.
    return {static_cast<int>(std::lround(position.x())),
            static_cast<int>(std::lround(position.y()))};
}

// The length is raised to 1 before rounding, so a zero, negative or tiny length still gives one
// pixel; 240.4 gives 240.
int pixelLength(double length) {
    return static_cast<int>(std::lround(std::max(length, 1.0)));
}

}  // namespace

std::optional<QRectF> BoardShellPage::toolbarRegion() const {
    return regions_.toolbar;
}

// Computes the position to draw at without changing the stored one. A caller that wants to keep
// the result, such as onDisplayTopologyReloaded, stores it itself.
QPointF BoardShellPage::clampedToolbarPosition() const {
    return FloatingLayout::clampToolbarPosition(toolbarPlacement_.position, viewportSize_,
                                                regions_.toolbar);
}

void BoardShellPage::startToolbarDrag(QPointF position) {
    if (!mounted() || toolbarPlacement_.dragging) {
        return;
    }
    // Measured from the clamped position, which is where the toolbar is drawn, so it does not jump
    // when the drag starts. With the toolbar at (100, 20) and a press at (130, 35) the offset is
    // (30, 15); moving to (230, 65) then asks for (200, 50).
    toolbarPlacement_.grabOffset = position - clampedToolbarPosition();
    toolbarPlacement_.dragging = true;
    publishInteractiveRegions(true);
}

// Acts only between startToolbarDrag and endToolbarDrag. The clamped result is stored, so the
// toolbar stops at the limits while the pointer moves on.
void BoardShellPage::dragToolbarTo(QPointF position) {
    if (!mounted() || !toolbarPlacement_.dragging || !toolbarPlacement_.grabOffset) {
        return;
    }
    toolbarPlacement_.position = FloatingLayout::clampToolbarPosition(
        position - *toolbarPlacement_.grabOffset, viewportSize_, regions_.toolbar);
    requestRebuild();
}

// Leaves the toolbar at the last dragged position; only the drag state is cleared, and the regions
// are published again.
void BoardShellPage::endToolbarDrag() {
    if (!mounted() || !toolbarPlacement_.dragging) {
        return;
    }
    toolbarPlacement_.dragging = false;
    toolbarPlacement_.grabOffset.reset();
    publishInteractiveRegions(true);
}

// Places the toolbar, then the recording badge, then the docked panel. It also creates and
// discards the panel's view, so that the view follows panel_ and the menu's visibility.
void BoardShellPage::layoutFloatingViews() {
    if (menuVisible_) {
        layers_.toolbar->adjustSize();
        layers_.toolbar->move(pixelPosition(clampedToolbarPosition()));
    }

    if (layers_.recordingHud->isVisible()) {
        std::vector<QRectF> blockers;
        if (regions_.toolbar) {
            blockers.push_back(*regions_.toolbar);
        }
        // A panel's region counts only while that panel is the one shown, so the badge does not
        // avoid an empty spot. A region that has not been reported yet is left out.
        if (panel_.shown == DockedPanel::displays && regions_.displayPanel) {
            blockers.push_back(*regions_.displayPanel);
        }
        if (panel_.shown == DockedPanel::settings && regions_.settingsPanel) {
            blockers.push_back(*regions_.settingsPanel);
        }
        // The badge has a fixed width, and its height follows from that width.
        const int width = static_cast<int>(FloatingLayout::kRecordingHudWidth);
        layers_.recordingHud->setGeometry(
            QRect(pixelPosition(FloatingLayout::recordingHudPosition(viewportSize_, blockers)),
                  QSize(width, layers_.recordingHud->heightForWidth(width))));
    }

    const bool showPanel = menuVisible_ && panel_.shown.has_value();
    // The fallback only fills the variable when no panel is set. showPanel is false then, and the
    // method returns before building a view.
    const DockedPanel panel = panel_.shown.value_or(DockedPanel::settings);
    // The view is discarded when no panel is to be shown, when the other panel is wanted, or when
    // setDockedPanel raised the revision since the view was built.
    if (panelView_.view &&
        (!showPanel || panelView_.kind != panel || panelView_.revision != panel_.revision)) {
        panelView_.view->hide();
        // Hiding takes effect at once, while deletion waits for the event loop, since the view may
        // still be handling the event that led here. Clearing the pointer lets a new view be built
        // below.
        panelView_.view->deleteLater();
        panelView_.view.clear();
        panelView_.kind.reset();
    }
    if (!showPanel) {
        return;
    }
    if (!panelView_.view) {
        QWidget* view = nullptr;
        if (panel == DockedPanel::settings) {
            view = new BoardSettingsPanel(*this, executor_, this);
        } else {
            view = new BoardDisplayPanel(
                [this](const OverlayDisplayInfo& display) { selectDisplay(display); }, this);
        }
        view->setObjectName(panel == DockedPanel::settings ? QStringLiteral("settings-panel")
                                                           : QStringLiteral("display-panel"));
        // The panel kind is captured by value, so a measurement is filed under the panel it was
        // made for even if another one is shown by then.
        new InteractiveRegionReporter(*view, frames_, [this, panel](std::optional<QRectF> region) {
            setReportedPanelRegion(panel, region);
        });
        panelView_.view = view;
        panelView_.kind = panel;
        panelView_.revision = panel_.revision;
    }
    // The list and the selection are passed on at every layout, so an open panel follows changes
    // to the displays.
    if (auto* displays = dynamic_cast<BoardDisplayPanel*>(panelView_.view.data())) {
        displays->setDisplays(displays_.loaded(), displays_.selectedId());
    }
    const FloatingPanelLayout layout =
        FloatingLayout::panelLayout(viewportSize_, toolbarPlacement_.position, regions_.toolbar);
    // Must come before the height is measured below, because the refresh may change what the panel
    // contains.
    if (auto* settings = dynamic_cast<BoardSettingsPanel*>(panelView_.view.data())) {
        settings->refresh(pixelLength(layout.height));
    }
    const int width = pixelLength(layout.width);
    const int natural = panelView_.view->hasHeightForWidth()
                            ? panelView_.view->heightForWidth(width)
                            : panelView_.view->sizeHint().height();
    // The settings panel scrolls within the room it is given; the display panel is as tall as
    // its rows.
    const int height =
        panel == DockedPanel::settings ? std::min(natural, pixelLength(layout.height)) : natural;
    panelView_.view->setGeometry(QRect(pixelPosition(layout.offset), QSize(width, height)));
    panelView_.view->show();
}

}  // namespace corvane
