#pragma once

#include <optional>
#include <span>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "board/BoardPoint.h"

namespace corvane {

// Where a docked panel goes: its top-left corner, its width and the height it may take.
struct FloatingPanelLayout {
    QPointF offset;
    double width = 0.0;
    double height = 0.0;
};

// The geometry of the surfaces that float over the board: the toolbar, the docked panel, the
// recording badge and the inline text editor. Everything is in the overlay window's logical
// pixels, origin top-left, y down. Rectangles are the regions the views last reported (left, top,
// right, bottom); an absent one has not been measured yet. Every result is finite: a coordinate
// that is not a number is placed at the margin.
class FloatingLayout {
  public:
    static constexpr double kMargin = 12.0;
    static constexpr double kToolbarMinMaxWidth = 320.0;
    static constexpr double kToolbarMaxMaxWidth = 1120.0;
    static constexpr double kToolbarRowWidth = 698.0;
    static constexpr double kToolbarMinScrollWidth = 36.0;
    // The drag handle (28) and its gap (4).
    static constexpr double kToolbarHandleSpace = 32.0;
    static constexpr double kToolbarHorizontalPadding = 8.0;
    static constexpr double kAssumedToolbarHeight = 164.0;
    static constexpr double kPanelMaxWidth = 280.0;
    static constexpr double kPanelGap = 8.0;
    static constexpr double kPanelHeightThreshold = 480.0;
    static constexpr double kRecordingHudWidth = 260.0;
    static constexpr double kRecordingHudHeight = 72.0;
    static constexpr double kRecordingHudClearance = 8.0;
    static constexpr double kTextEditorWidth = 280.0;
    static constexpr double kTextEditorHeight = 44.0;

    // The viewport width less the margins, held to 320..1120 (wider than a viewport under 344).
    static double toolbarMaxWidth(QSizeF viewport);
    // The toolbar's own width rule, before the toolbar has been measured.
    static double estimatedToolbarWidth(QSizeF viewport);
    // The scrolling area's width for a toolbar at most `maxWidth` wide.
    static double toolbarScrollWidth(double maxWidth);
    // Top centre, 12 from the top.
    static QPointF initialToolbarPosition(QSizeF viewport);
    // Keeps the toolbar 12 from every edge where the viewport allows it.
    static QPointF clampToolbarPosition(QPointF position, QSizeF viewport,
                                        const std::optional<QRectF>& toolbarRegion);
    // Below the toolbar, or above it when there is more room above and less than 480 below.
    // Takes the stored toolbar position, not the clamped one.
    static FloatingPanelLayout panelLayout(QSizeF viewport, QPointF toolbarPosition,
                                           const std::optional<QRectF>& toolbarRegion);
    // The first free corner of bottom-right, top-right, bottom-left and top-left; bottom-right
    // when every corner is blocked by one of `blockers` (with 8 of clearance).
    static QPointF recordingHudPosition(QSizeF viewport, std::span<const QRectF> blockers);
    // At the annotation's top-left corner, kept inside the margins.
    static QPointF inlineTextEditorPosition(BoardPoint anchor, QSizeF viewport);
};

}  // namespace corvane
