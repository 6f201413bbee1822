/*
 * Checks how the measured rectangles of the overlay's views become the list of regions that take
 * clicks. ReportedRegions holds the measurements, ShownViews says what is on screen, and
 * interactive() combines the two. The table test changes one or two conditions at a time from a
 * plain state and compares the whole list, order included. A second test covers the measuring
 * state of panels and the clearing of the measurements.
 */
#include "ui/ReportedRegions.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Regions = std::vector<OverlayInteractiveRegion>;

// Covers the full 800 by 600 viewport used below. It is the expected answer where clicks anywhere
// must be caught: during a toolbar drag, and for an open menu without a measured rectangle.
constexpr OverlayInteractiveRegion kWhole{.left = 0, .top = 0, .right = 800, .bottom = 600};
constexpr OverlayInteractiveRegion kToolbarRegion{
    .left = 10, .top = 10, .right = 110, .bottom = 40};
constexpr OverlayInteractiveRegion kEditor{.left = 200, .top = 200, .right = 300, .bottom = 240};
constexpr OverlayInteractiveRegion kMenu{.left = 20, .top = 40, .right = 120, .bottom = 140};
constexpr OverlayInteractiveRegion kDisplays{.left = 10, .top = 50, .right = 210, .bottom = 150};
constexpr OverlayInteractiveRegion kSettings{.left = 10, .top = 50, .right = 310, .bottom = 450};

// Built from two corners, since the region stores edges while QRectF stores a size: left 10 and
// right 110 give a width of 100.
QRectF rectOf(const OverlayInteractiveRegion& r) {
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

// Every rectangle is filled in, so when one is absent from a result, the shown views left it out
// and not a missing measurement.
ReportedRegions everyRegionReported() {
    return {.popupMenuOpen = false,
            .popupMenu = rectOf(kMenu),
            .toolbar = rectOf(kToolbarRegion),
            .displayPanel = rectOf(kDisplays),
            .settingsPanel = rectOf(kSettings),
            .textEditor = rectOf(kEditor),
            .revision = 0};
}

TEST(ReportedRegionsTest, OnlyTheRegionsOfShownViewsTakeClicks) {
    const ShownViews plain{.boardVisible = true,
                           .viewport = QSizeF(800, 600),
                           .menuVisible = true,
                           .editingText = false,
                           .toolbarDragging = false,
                           .dockedPanel = std::nullopt};
    struct Case {
        const char* what;
        ShownViews shown;
        bool popupMenuOpen;
        std::optional<QRectF> popupMenu;
        Regions expected;
    };
    // Works on a copy, so one case's change does not leak into the next.
    auto with = [&plain](auto change) {
        ShownViews shown = plain;
        change(shown);
        return shown;
    };
    // The toolbar leads each list that is not empty. A menu rectangle left over from before counts
    // for nothing while the menu is closed, as in the first case. A hidden board gives an empty
    // list even with the menu open.
    const Case cases[] = {
        {"the toolbar alone", plain, false, rectOf(kMenu), {kToolbarRegion}},
        {"a hidden board", with([](auto& s) { s.boardVisible = false; }), true, {}, {}},
        {"a hidden menu", with([](auto& s) { s.menuVisible = false; }), false, {}, {}},
        {"while editing text",
         with([](auto& s) { s.editingText = true; }),
         false,
         {},
         {kToolbarRegion, kEditor}},
        {"while dragging the toolbar",
         with([](auto& s) { s.toolbarDragging = true; }),
         false,
         {},
         {kToolbarRegion, kWhole}},
        {"an open menu", plain, true, rectOf(kMenu), {kToolbarRegion, kMenu}},
        {"an open menu not yet measured", plain, true, {}, {kToolbarRegion, kWhole}},
        {"the display panel",
         with([](auto& s) { s.dockedPanel = DockedPanel::displays; }),
         false,
         {},
         {kToolbarRegion, kDisplays}},
        {"the settings panel",
         with([](auto& s) { s.dockedPanel = DockedPanel::settings; }),
         false,
         {},
         {kToolbarRegion, kSettings}},
        {"a panel of a hidden menu",
         with([](auto& s) {
             // The panel is docked and has a rectangle, but hiding the menu takes the toolbar and
             // the panel away together.
             s.menuVisible = false;
             s.dockedPanel = DockedPanel::settings;
         }),
         false,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportedRegions regions = everyRegionReported();
        regions.popupMenuOpen = c.popupMenuOpen;
        // Replaces the filled-in rectangle; an empty value stands for a menu that has not been
        // measured yet.
        regions.popupMenu = c.popupMenu;
        EXPECT_EQ(regions.interactive(c.shown), c.expected);
    }
}

TEST(ReportedRegionsTest, AnOpenPanelCountsAsMeasuredOnceItsRegionIsThere) {
    ReportedRegions regions;
    // With no panel open there is nothing to wait for, so the answer is true even on a fresh
    // object.
    EXPECT_TRUE(regions.panelMeasured(std::nullopt));
    EXPECT_FALSE(regions.panelMeasured(DockedPanel::settings));
    EXPECT_FALSE(regions.panelMeasured(DockedPanel::displays));
    // panel() gives access to the stored rectangle itself, so assigning here sets the settings
    // panel's measurement and leaves the other panel's empty.
    regions.panel(DockedPanel::settings) = rectOf(kSettings);
    EXPECT_TRUE(regions.panelMeasured(DockedPanel::settings));
    EXPECT_FALSE(regions.panelMeasured(DockedPanel::displays));

    regions = everyRegionReported();
    regions.popupMenuOpen = true;
    regions.clearAll();
    // Clearing raises the revision from 0 to 1, so a holder of the old number can tell that the
    // measurements were dropped.
    EXPECT_EQ(regions.revision, 1);
    EXPECT_TRUE(regions.popupMenuOpen) << "forgetting the regions does not close the menu";
    EXPECT_FALSE(regions.toolbar || regions.popupMenu || regions.textEditor ||
                 regions.displayPanel || regions.settingsPanel);
}

}  // namespace
}  // namespace corvane
