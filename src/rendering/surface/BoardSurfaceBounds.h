#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <QRect>
#include <QRectF>
#include <QSizeF>

#include "board/BoardItem.h"
#include "rendering/BoardRenderFrame.h"
#include "rendering/canvas/CanvasText.h"

namespace corvane {

// Areas of the board surface, in logical pixels, that painting an item or effect can touch:
// never smaller than what the painters draw, anti-aliasing and blur included, so that repainting
// only these areas leaves every other pixel as a full repaint would. Texts are measured by laying
// them out; without a way to lay them out, and wherever geometry is not finite, the area is
// `everywhere`. Stateless.
class BoardSurfaceBounds {
  public:
    BoardSurfaceBounds() = delete;

    // An area that holds any surface.
    static QRectF everywhere();
    static bool isEverywhere(const QRectF& area);

    // Only fading ink changes its pixels as time passes (it fades, then disappears).
    static bool dependsOnTime(const BoardItem& item);

    // Lays a text out as the annotation painter does and gives its laid-out size.
    using TextMeasure = std::function<QSizeF(const std::string&, const CanvasTextStyle&)>;

    // The area of an item painted with its resolved style.
    static QRectF ofItem(const BoardItem& item, const BoardPaintStyle& style,
                         const TextMeasure& measure = {});

    // A text's laid-out box, grown by one font size on every side for glyphs that overhang it,
    // and by one more for each combining mark, which may stack above or below the line.
    static QRectF ofText(const TextAnnotationItem& text, const TextMeasure& measure);

    // The area of the samples [first, end) of a stroke painted with its style: what a stroke
    // drawn from local brushes changes when samples from `first` on are added.
    static QRectF ofStrokeSamples(const StrokeItem& stroke, const BoardPaintStyle& style,
                                  std::size_t first, std::size_t end);

    // Whether a stroke painted with its style can change a pixel of `area`: tighter than its
    // whole area, since a long stroke passes by most of the places its bounding box holds.
    static bool strokeReaches(const StrokeItem& stroke, const BoardPaintStyle& style,
                              const QRectF& area);

    // Calls `visit` with the areas of runs of a few consecutive samples, which together hold
    // everything the stroke paints, until it returns true; whether it did. A run with a sample
    // that is not finite is `everywhere`.
    template <class Visit>
    static bool anyStrokeRun(const StrokeItem& stroke, const BoardPaintStyle& style,
                             const Visit& visit);

    // How far a stroke's paint reaches beyond its sample positions.
    static double strokeReach(const BoardPaintStyle& style);

    // The area of the laser effects of one frame.
    static QRectF ofLaserEffects(const std::vector<BoardEffectRenderCommand>& effects);

    // The device pixels that hold `area` (logical pixels) at `devicePixelRatio`: pixels on its
    // edge at a fractional ratio count whole.
    static QRect devicePixelsOf(const QRect& area, double devicePixelRatio);
};

template <class Visit>
bool BoardSurfaceBounds::anyStrokeRun(const StrokeItem& stroke, const BoardPaintStyle& style,
                                      const Visit& visit) {
    // Every stretch of a painted stroke lies within its reach of a few consecutive samples
    // (smoothing joins each sample to the midpoints towards its neighbours), so the samples are
    // taken in runs that overlap by that many.
    constexpr std::size_t kRun = 16;
    constexpr std::size_t kOverlap = 4;
    const std::size_t count = stroke.samples().size();
    for (std::size_t first = 0; first < count; first += kRun - kOverlap) {
        const std::size_t end = std::min(first + kRun, count);
        if (visit(ofStrokeSamples(stroke, style, first, end))) {
            return true;
        }
        if (end == count) {
            break;
        }
    }
    return false;
}

}  // namespace corvane
