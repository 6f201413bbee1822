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

QPoint pixelPosition(QPointF position) {
    // Layout results are finite; rounding keeps views on whole logical pixels.
    return {static_cast<int>(std::lround(position.x())),
            static_cast<int>(std::lround(position.y()))};
}

int pixelLength(double length) {
    return static_cast<int>(std::lround(std::max(length, 1.0)));
}

}  // namespace

std::optional<QRectF> BoardShellPage::toolbarRegion() const {
    return regions_.toolbar;
}

QPointF BoardShellPage::clampedToolbarPosition() const {
    return FloatingLayout::clampToolbarPosition(toolbarPlacement_.position, viewportSize_,
                                                regions_.toolbar);
}

void BoardShellPage::startToolbarDrag(QPointF position) {
    if (!mounted() || toolbarPlacement_.dragging) {
        return;
    }
    toolbarPlacement_.grabOffset = position - clampedToolbarPosition();
    toolbarPlacement_.dragging = true;
    publishInteractiveRegions(true);
}

void BoardShellPage::dragToolbarTo(QPointF position) {
    if (!mounted() || !toolbarPlacement_.dragging || !toolbarPlacement_.grabOffset) {
        return;
    }
    toolbarPlacement_.position = FloatingLayout::clampToolbarPosition(
        position - *toolbarPlacement_.grabOffset, viewportSize_, regions_.toolbar);
    requestRebuild();
}

void BoardShellPage::endToolbarDrag() {
    if (!mounted() || !toolbarPlacement_.dragging) {
        return;
    }
    toolbarPlacement_.dragging = false;
    toolbarPlacement_.grabOffset.reset();
    publishInteractiveRegions(true);
}

void BoardShellPage::layoutFloatingViews() {
    if (menuVisible_) {
        toolbar_->adjustSize();
        toolbar_->move(pixelPosition(clampedToolbarPosition()));
    }

    if (recordingHudView_->isVisible()) {
        std::vector<QRectF> blockers;
        if (regions_.toolbar) {
            blockers.push_back(*regions_.toolbar);
        }
        if (dockedPanel_ == DockedPanel::displays && regions_.displayPanel) {
            blockers.push_back(*regions_.displayPanel);
        }
        if (dockedPanel_ == DockedPanel::settings && regions_.settingsPanel) {
            blockers.push_back(*regions_.settingsPanel);
        }
        const int width = static_cast<int>(FloatingLayout::kRecordingHudWidth);
        recordingHudView_->setGeometry(
            QRect(pixelPosition(FloatingLayout::recordingHudPosition(viewportSize_, blockers)),
                  QSize(width, recordingHudView_->heightForWidth(width))));
    }

    const bool showPanel = menuVisible_ && dockedPanel_.has_value();
    const DockedPanel panel = dockedPanel_.value_or(DockedPanel::settings);
    if (dockedPanelView_ && (!showPanel || dockedPanelViewKind_ != panel ||
                             dockedPanelViewRevision_ != dockedPanelRevision_)) {
        dockedPanelView_->hide();
        dockedPanelView_->deleteLater();
        dockedPanelView_.clear();
        dockedPanelViewKind_.reset();
    }
    if (!showPanel) {
        return;
    }
    if (!dockedPanelView_) {
        QWidget* view = nullptr;
        if (panel == DockedPanel::settings) {
            view = new BoardSettingsPanel(*this, executor_, this);
        } else {
            view = new BoardDisplayPanel(
                [this](const OverlayDisplayInfo& display) { selectDisplay(display); }, this);
        }
        view->setObjectName(panel == DockedPanel::settings ? QStringLiteral("settings-panel")
                                                           : QStringLiteral("display-panel"));
        new InteractiveRegionReporter(*view, frames_, [this, panel](std::optional<QRectF> region) {
            setReportedPanelRegion(panel, region);
        });
        dockedPanelView_ = view;
        dockedPanelViewKind_ = panel;
        dockedPanelViewRevision_ = dockedPanelRevision_;
    }
    if (auto* displays = dynamic_cast<BoardDisplayPanel*>(dockedPanelView_.data())) {
        displays->setDisplays(displays_.loaded(), displays_.selectedId());
    }
    const FloatingPanelLayout layout =
        FloatingLayout::panelLayout(viewportSize_, toolbarPlacement_.position, regions_.toolbar);
    if (auto* settings = dynamic_cast<BoardSettingsPanel*>(dockedPanelView_.data())) {
        settings->refresh(pixelLength(layout.height));
    }
    const int width = pixelLength(layout.width);
    const int natural = dockedPanelView_->hasHeightForWidth()
                            ? dockedPanelView_->heightForWidth(width)
                            : dockedPanelView_->sizeHint().height();
    // The settings panel scrolls within the room it is given; the display panel is as tall as
    // its rows.
    const int height =
        panel == DockedPanel::settings ? std::min(natural, pixelLength(layout.height)) : natural;
    dockedPanelView_->setGeometry(QRect(pixelPosition(layout.offset), QSize(width, height)));
    dockedPanelView_->show();
}

}  // namespace corvane
