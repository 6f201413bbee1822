#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QRectF>
#include <QSizeF>

#include "app/controllers/OverlayInteractiveRegion.h"
#include "ui/DockedPanel.h"

namespace corvane {

// What the board page shows now, as far as it decides which reported rectangles take clicks.
struct ShownViews {
    bool boardVisible = false;
    QSizeF viewport;
    bool menuVisible = false;
    bool editingText = false;
    bool toolbarDragging = false;
    std::optional<DockedPanel> dockedPanel;
};

// The rectangles the page's floating views reported, in the overlay window's logical pixels, and
// which of them must keep receiving clicks while the overlay passes clicks through.
struct ReportedRegions {
    bool popupMenuOpen = false;
    std::optional<QRectF> popupMenu;
    std::optional<QRectF> toolbar;
    std::optional<QRectF> displayPanel;
    std::optional<QRectF> settingsPanel;
    std::optional<QRectF> textEditor;
    // Counts the times every region was forgotten, so the reporters measure again.
    std::int64_t revision = 0;

    // The interactive regions of what is shown, none while the board is hidden.
    std::vector<OverlayInteractiveRegion> interactive(const ShownViews& shown) const;
    // Where the reporter of `panel` keeps its region.
    std::optional<QRectF>& panel(DockedPanel panel) {
        return panel == DockedPanel::settings ? settingsPanel : displayPanel;
    }
    // Whether the docked panel, if one is open, has measured itself.
    bool panelMeasured(std::optional<DockedPanel> docked) const;
    // Forgets every region (the menu stays open or closed).
    void clearAll();
};

}  // namespace corvane
