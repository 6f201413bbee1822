/*
 * Paints one ink stroke, choosing by brush form between a stroked polyline, a filled outline, and
 * a thin core line with short marks over it. `paintStroke` is the entry and handles empty and
 * single-sample strokes itself, so the helpers it calls get two samples or more. Outlines join
 * left and right offsets of the samples into a closed path; textures walk neighbouring samples as
 * segments and skip those out of view. Texture variation comes from sines of positions and
 * indices, not from a random source, so repainting the same samples repeats the same marks.
 */
#include "rendering/BoardStrokePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rendering/BoardRenderColor.h"

namespace corvane {

namespace {

// clamp that maps a value that is not a number to the lower bound, so that damaged input paints
// less instead of spreading NaN through a path.
double clampOrLow(double value, double low, double high) {
    return value >= low ? std::min(value, high) : low;
}

double samplePressure(const InkInputSample& sample) {
    // A device without pressure counts as pressing fully, while a pressure that is not a number
    // counts as 0.
    return sample.pressureAvailable() ? clampOrLow(sample.pressure(), 0.0, 1.0) : 1.0;
}

BoardPoint pointOf(const InkInputSample& sample) {
    return {sample.x(), sample.y()};
}

// A whole count from a real one, at least `low` and at most `high`, without an unchecked cast.
int boundedCount(double value, int low, int high) {
    // The negated comparison also catches a value that is not a number, which gives `low`;
    // infinity gives `high` below. The cast is undefined for values that do not fit an int, so it
    // must stay after both tests.
    if (!(value >= low)) {
        return low;
    }
    if (!(value <= high)) {
        return high;
    }
    return static_cast<int>(value);
}

CanvasPaint strokedAt(ArgbColor color, double opacity, double width) {
    return CanvasPaint::stroked(boardColorWithOpacity(color, opacity), width, StrokeCap::round,
                                StrokeJoin::miter);
}

// One straight segment of a stroke: from A to B, its length, unit direction and unit normal.
struct Segment {
    double ax, ay, bx, by;
    double length;
    double ux, uy;  // direction
    double nx, ny;  // left normal

    static std::optional<Segment> between(const InkInputSample& a, const InkInputSample& b) {
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        const double length = std::hypot(dx, dy);
        // Coincident points would divide by zero below and far-off ones would overflow, so neither
        // gives a segment and callers skip the pair.
        if (!(length > 0.0) || !std::isfinite(length)) {
            return std::nullopt;
        }
        const double ux = dx / length;
        const double uy = dy / length;
        // A segment pointing along (1, 0) gets the normal (0, 1), so a positive `side` in `at`
        // moves towards larger y.
        return Segment{a.x(), a.y(), b.x(), b.y(), length, ux, uy, -uy, ux};
    }

    // The segment between A and B when marks within `margin` of it can show on the canvas at
    // all. A band of a banded paint sees a small part of a long stroke: the test comes before the
    // segment's length and direction are worked out.
    static std::optional<Segment> shownBetween(const InkInputSample& a, const InkInputSample& b,
                                               const std::optional<CanvasRect>& visible,
                                               double margin) {
        // Compares the segment's bounding box, widened by the margin, with the visible area. A
        // diagonal may pass without touching the area, which costs time but loses no mark. Without
        // a visible area every pair passes.
        const bool mayShow = !visible || (std::max(a.x(), b.x()) + margin >= visible->left &&
                                          std::min(a.x(), b.x()) - margin <= visible->right &&
                                          std::max(a.y(), b.y()) + margin >= visible->top &&
                                          std::min(a.y(), b.y()) - margin <= visible->bottom);
        return mayShow ? between(a, b) : std::nullopt;
    }

    // The point at `along` logical pixels from A along the segment, moved `side` along the normal.
    BoardPoint at(double along, double side) const {
        return {ax + along * ux + side * nx, ay + along * uy + side * ny};
    }
};

}  // namespace

const BoardStrokePainter& BoardStrokePainter::instance() {
    static const BoardStrokePainter painter;
    return painter;
}

// Gives the share of full width at `t`, which runs from 0 at the start to 1 at the end; each taper
// is the share of the stroke it covers. With t 0.1, start taper 0.4 and end taper 0.2, the start
// gives 0.25 and the end 1, so the answer is 0.25. The floor of 0.08 keeps the tips from closing
// to nothing.
double BoardStrokePainter::taperFactor(double t, double startTaper, double endTaper) {
    double s = 1.0;
    if (startTaper > 0.0) {
        s = clampOrLow(t / std::clamp(startTaper, 0.01, 1.0), 0.0, 1.0);
    }
    double e = 1.0;
    if (endTaper > 0.0) {
        e = clampOrLow((1.0 - t) / std::clamp(endTaper, 0.01, 1.0), 0.0, 1.0);
    }
    return std::max(std::min(s, e), 0.08);
}

BoardStrokePainter::Vector BoardStrokePainter::sampleTangent(
    const std::vector<InkInputSample>& samples, std::size_t i) {
    const std::size_t n = samples.size();
    const auto diff = [&](std::size_t to, std::size_t from) {
        return Vector{samples[to].x() - samples[from].x(), samples[to].y() - samples[from].y()};
    };
    const auto isZero = [](Vector v) { return v.x == 0.0 && v.y == 0.0; };
    // Takes the direction from the previous to the next sample, or one-sided at the ends. Where a
    // stroke turns straight back, as in x 0, 5, 0, that difference is zero and the step into the
    // sample is used instead, then the step out of it. The result is zero only when all of these
    // are. The list must not be empty, or `n - 1` wraps.
    Vector d = diff(std::min(i + 1, n - 1), i > 0 ? i - 1 : 0);
    if (isZero(d) && i > 0) {
        d = diff(i, i - 1);
    }
    if (isZero(d) && i + 1 < n) {
        d = diff(i + 1, i);
    }
    return d;
}

// Inner points become control points and each curve ends halfway to the next point, so the line
// passes near them and not through them. (0,0), (10,0), (10,10) gives a curve round (10,0) to
// (10,5), then a line to (10,10). With `moveToFirst` false the path must already stand at the
// first point.
void BoardStrokePainter::appendSmoothedPolyline(CanvasPath& path,
                                                const std::vector<CanvasPath::Point>& points,
                                                bool moveToFirst) {
    const std::size_t n = points.size();
    if (n == 0) {
        return;
    }
    if (moveToFirst) {
        path.moveTo(points[0].x, points[0].y);
    }
    if (n == 2) {
        path.lineTo(points[1].x, points[1].y);
        return;
    }
    if (n < 2) {
        return;
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const CanvasPath::Point& control = points[i];
        const CanvasPath::Point& next = points[i + 1];
        path.quadTo(control.x, control.y, (control.x + next.x) / 2.0, (control.y + next.y) / 2.0);
    }
    path.lineTo(points[n - 1].x, points[n - 1].y);
}

CanvasPath BoardStrokePainter::pathFromInkSamples(const std::vector<InkInputSample>& samples) {
    std::vector<CanvasPath::Point> points;
    points.reserve(samples.size());
    for (const InkInputSample& sample : samples) {
        points.push_back({sample.x(), sample.y()});
    }
    CanvasPath path;
    path.reserve(points.size() * 2);
    appendSmoothedPolyline(path, points, true);
    return path;
}

std::optional<CanvasPath> BoardStrokePainter::ribbonPathFor(
    const std::vector<InkInputSample>& samples, const BoardPaintStyle& style) {
    const std::size_t n = samples.size();
    if (n < 2) {
        return std::nullopt;
    }
    const bool inkBrush = style.brushForm == BrushRenderForm::inkBrush;
    std::vector<CanvasPath::Point> left;
    std::vector<CanvasPath::Point> right;
    left.reserve(n);
    right.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector d = sampleTangent(samples, i);
        const double length = std::hypot(d.x, d.y);
        // A sample without a usable direction has no normal and is left out on both sides at once,
        // so `left` and `right` stay paired.
        if (!(length > 0.0) || !std::isfinite(length)) {
            continue;
        }
        // Counts samples and not distance, and uses the original index, so samples left out do not
        // shift the tapers.
        const double t = static_cast<double>(i) / static_cast<double>(n - 1);
        const double p = samplePressure(samples[i]);
        // At full pressure an ink brush is 1.38 times the thickness and the tapered form 1.06
        // times; at no pressure they are 1 and 0.72. The 0.4 below keeps the ribbon at least 0.8
        // pixels wide.
        const double pressureFactor = inkBrush ? 1.0 + 0.38 * p : 0.72 + 0.34 * p;
        const double half = std::max(taperFactor(t, style.startTaper, style.endTaper) *
                                         style.thickness * pressureFactor / 2.0,
                                     0.4);
        const double nx = -d.y / length;
        const double ny = d.x / length;
        left.push_back({samples[i].x() + half * nx, samples[i].y() + half * ny});
        right.push_back({samples[i].x() - half * nx, samples[i].y() - half * ny});
    }
    // A single remaining pair would make an outline without area.
    if (left.size() < 2) {
        return std::nullopt;
    }
    CanvasPath path;
    path.reserve(left.size() * 2 + 2);
    path.moveTo(left[0].x, left[0].y);
    for (std::size_t i = 1; i < left.size(); ++i) {
        path.lineTo(left[i].x, left[i].y);
    }
    // Goes back along the right side so that the outline runs round the stroke instead of crossing
    // it. The test comes before the decrement, so the unsigned index ends at 0 without wrapping.
    for (std::size_t i = right.size(); i-- > 0;) {
        path.lineTo(right[i].x, right[i].y);
    }
    path.close();
    return path;
}

std::optional<CanvasPath> BoardStrokePainter::calligraphyRibbonPathFor(
    const std::vector<InkInputSample>& samples, const BoardPaintStyle& style) {
    const std::size_t n = samples.size();
    if (n < 2) {
        return std::nullopt;
    }
    std::vector<CanvasPath::Point> left;
    std::vector<CanvasPath::Point> right;
    left.reserve(n);
    right.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        double angle = style.rotation;
        // A rotation of exactly 0 stands for no fixed angle: the nib then turns with the stroke,
        // 45 degrees ahead of its direction. A sample without direction is taken as heading along
        // positive x.
        if (angle == 0.0) {
            const Vector d = sampleTangent(samples, i);
            angle = d.x == 0.0 && d.y == 0.0 ? std::numbers::pi / 4.0
                                             : std::atan2(d.y, d.x) + std::numbers::pi / 4.0;
        }
        const double p = samplePressure(samples[i]);
        // Thickness 10, aspect ratio 1 and full pressure give 2.5 to each side. No sample is
        // skipped here, so both lists hold n points and `right.back()` below exists.
        const double half =
            std::max(style.thickness * style.footprintAspectRatio * (0.2 + 0.05 * p), 0.5);
        const double ox = half * std::cos(angle);
        const double oy = half * std::sin(angle);
        left.push_back({samples[i].x() + ox, samples[i].y() + oy});
        right.push_back({samples[i].x() - ox, samples[i].y() - oy});
    }
    CanvasPath path;
    path.reserve(n * 4 + 4);
    appendSmoothedPolyline(path, left, true);
    // Crosses to the right side at the last sample. This must come before the reversal, after
    // which that same point is at the front and the smoothed return can start from it without a
    // new move.
    path.lineTo(right.back().x, right.back().y);
    std::reverse(right.begin(), right.end());
    appendSmoothedPolyline(path, right, false);
    path.close();
    return path;
}

void BoardStrokePainter::paintPolyline(BoardCanvas& canvas,
                                       const std::vector<InkInputSample>& samples,
                                       const CanvasPaint& paint) {
    CanvasPath path;
    path.reserve(samples.size());
    // Reads the first sample unchecked, so the list must not be empty.
    path.moveTo(samples[0].x(), samples[0].y());
    for (std::size_t i = 1; i < samples.size(); ++i) {
        path.lineTo(samples[i].x(), samples[i].y());
    }
    canvas.drawPath(path, paint);
}

void BoardStrokePainter::paintTaperedRibbon(BoardCanvas& canvas,
                                            const std::vector<InkInputSample>& samples,
                                            const CanvasPaint& paint,
                                            const BoardPaintStyle& style) {
    const std::optional<CanvasPath> outline = ribbonPathFor(samples, style);
    if (!outline) {
        return;
    }
    // One opacity for the whole ribbon, applied to the fill alone; the ink brush texture below
    // takes the paint's colour without it.
    const double speedOpacity = ribbonVelocityOpacity(samples, style.velocityOpacity);
    canvas.drawPath(*outline,
                    CanvasPaint::filled(boardColorWithOpacity(paint.color, speedOpacity)));
    if (style.brushForm == BrushRenderForm::inkBrush && style.grain > 0.0) {
        paintInkBrushTexture(canvas, samples, paint, style);
    }
}

void BoardStrokePainter::paintInkBrushTexture(BoardCanvas& canvas,
                                              const std::vector<InkInputSample>& samples,
                                              const CanvasPaint& paint,
                                              const BoardPaintStyle& style) {
    const double g = clampOrLow(style.grain, 0.0, 1.0);
    if (g <= 0.0) {
        return;
    }
    const double thickness = style.thickness;
    const CanvasPaint streak = strokedAt(paint.color, 0.14 * g, std::max(0.16 * thickness, 0.8));
    // Streaks lie within 0.34 T of the samples, plus half their width (and a soft edge).
    const std::optional<CanvasRect> visible = canvas.visibleArea();
    // Must cover the farthest mark. If an offset or a width below grows and this does not, marks
    // vanish near the edge of the visible area.
    const double reach =
        0.34 * std::abs(thickness) + 0.5 * static_cast<double>(streak.strokeWidth) + 2.0;
    // Steps by two, so segments 0-1, 2-3 and so on get a streak and those between stay bare, which
    // breaks the streaks up.
    for (std::size_t i = 1; i < samples.size(); i += 2) {
        const std::optional<Segment> segment =
            Segment::shownBetween(samples[i - 1], samples[i], visible, reach);
        if (!segment) {
            continue;
        }
        // A repeatable value from 0 to 1. It sets the offset between 0.16 and 0.34 of the
        // thickness, so streaks keep to one side of the direction of travel; thickness 10 and s
        // 0.5 give 2.5.
        const double s = std::abs(std::sin(17.0 * samples[i].x() + 31.0 * samples[i].y() +
                                           13.0 * static_cast<double>(i)));
        const double offset = (0.16 + 0.18 * s) * thickness;
        canvas.drawLine(segment->at(0.0, offset), segment->at(segment->length, offset), streak);
    }
}

void BoardStrokePainter::paintPencil(BoardCanvas& canvas,
                                     const std::vector<InkInputSample>& samples,
                                     const CanvasPaint& paint, const BoardPaintStyle& style) {
    const double w = static_cast<double>(paint.strokeWidth);
    const double g = clampOrLow(style.grain, 0.0, 1.0);
    const ArgbColor color = paint.color;

    canvas.drawPath(pathFromInkSamples(samples),
                    CanvasPaint::stroked(boardColorWithOpacity(color, 0.22 + 0.08 * g),
                                         std::max(0.16 * w, 0.45)));
    // With grain this low the core line is the whole stroke.
    if (!(g > 0.05)) {
        return;
    }
    const double fibreWidth = std::max(0.08 * w, 0.35);
    const double spacing = std::max(0.45 * w, 2.2);
    const CanvasPaint edge = strokedAt(color, (0.18 + 0.06 * g) * g, std::max(0.07 * w, 0.65));
    // Edge lines lie within 0.3 W of the samples and fibres within 0.25 W, plus half their width
    // (and a soft edge).
    const std::optional<CanvasRect> visible = canvas.visibleArea();
    const double reach =
        0.3 * std::abs(w) + 0.5 * std::max(static_cast<double>(edge.strokeWidth), fibreWidth) + 2.0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const std::optional<Segment> segment =
            Segment::shownBetween(samples[i - 1], samples[i], visible, reach);
        // Marks depend on their own pair and index alone, so skipping a pair leaves the others
        // unchanged and separately painted bands match at their borders.
        if (!segment) {
            continue;
        }
        for (const double k : {-0.3, 0.3}) {
            const double offset = w * k * g;
            canvas.drawLine(segment->at(0.0, offset), segment->at(segment->length, offset), edge);
        }
        const double length = segment->length;
        // With width 10 the spacing is 4.5, so a segment of 20 asks for 20 / 3.825, rounded up to
        // 6 fibres. The cap bounds the work on a very long segment.
        const int count =
            boundedCount(std::ceil(length / (0.85 * spacing)), 2, kMaxFibresPerSegment);
        const double countReal = count;
        // For those 6 fibres the share is 2.4 pixels. When the cap limits the count, the spacing
        // limits the share, so fibres lie farther apart instead of growing longer.
        const double share = std::min(length / countReal * 0.72, spacing);
        for (int j = 0; j < count; ++j) {
            // This one value decides whether the fibre is drawn, its place, length, side and
            // opacity, so longer fibres are also stronger. Changing the formula changes how
            // existing strokes look.
            const double s = std::abs(std::sin(13.0 * (11.0 * j + 37.0 * static_cast<double>(i)) +
                                               17.0 * segment->bx + 31.0 * segment->by));
            if (s < 0.18) {
                continue;
            }
            // Centre and half span are shares of the segment, not pixels. With length 20, 6
            // fibres, j 0 and s 0.5 they are 0.0833 and 0.0525, so the fibre runs from about 0.6
            // to 2.7 pixels; the clamps keep it between the samples.
            const double centre = (j + 0.5) / countReal + (0.18 / countReal) * (s - 0.5);
            const double halfSpan = (0.7 + 0.35 * s) * share / 2.0 / length;
            const double from = std::clamp(centre - halfSpan, 0.0, 1.0);
            const double to = std::clamp(centre + halfSpan, 0.0, 1.0);
            const double side = (s - 0.5) * w * 0.5 * g;
            canvas.drawLine(segment->at(from * length, side), segment->at(to * length, side),
                            strokedAt(color, (0.085 + 0.11 * s) * g, fibreWidth));
        }
    }
}

void BoardStrokePainter::paintDryBrush(BoardCanvas& canvas,
                                       const std::vector<InkInputSample>& samples,
                                       const CanvasPaint& paint, const BoardPaintStyle& style) {
    const double w = static_cast<double>(paint.strokeWidth);
    // Even without grain the dryness is 0.65, so this form keeps its bristles where the pencil
    // drops its texture.
    const double dryness = std::max(clampOrLow(style.grain, 0.0, 1.0), 0.65);
    const ArgbColor color = paint.color;

    canvas.drawPath(pathFromInkSamples(samples),
                    CanvasPaint::stroked(boardColorWithOpacity(color, 0.16 + 0.08 * dryness),
                                         std::max(0.18 * w, 0.7)));
    const CanvasPaint bristle = strokedAt(color, 0.18 * dryness, std::max(0.09 * w, 0.45));
    // Depends on width alone: 30 asks for 7.5, rounded up to 8, within the cap. Segment length
    // plays no part, so closely spaced samples give denser bristles.
    const int perSegment = boundedCount(std::ceil(w / 4.0), 2, kMaxBristlesPerSegment);
    // Bristles lie within W × dryness / 2 of the samples, plus half their width (and a soft edge).
    const std::optional<CanvasRect> visible = canvas.visibleArea();
    const double reach =
        0.5 * dryness * std::abs(w) + 0.5 * static_cast<double>(bristle.strokeWidth) + 2.0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const std::optional<Segment> segment =
            Segment::shownBetween(samples[i - 1], samples[i], visible, reach);
        if (!segment) {
            continue;
        }
        for (int j = 0; j < perSegment; ++j) {
            const double s = std::abs(std::sin(13.0 * (17.0 * j + 41.0 * static_cast<double>(i)) +
                                               17.0 * segment->bx + 31.0 * segment->by));
            // Leaves out about a quarter of the bristles when the angles spread evenly, which lets
            // gaps show.
            if (s < 0.38) {
                continue;
            }
            // Shortens the bristle by the same amount at both ends: length 20 and s 0.5 give 3.4,
            // so it runs from 3.4 to 16.6.
            const double inset = std::clamp(0.08 + 0.18 * s, 0.0, 0.35) * segment->length;
            const double side = (s - 0.5) * w * dryness;
            canvas.drawLine(segment->at(inset, side), segment->at(segment->length - inset, side),
                            bristle);
        }
    }
}

void BoardStrokePainter::paintStroke(BoardCanvas& canvas, const StrokeItem& item,
                                     const CanvasPaint& paint, const BoardPaintStyle& style) const {
    const std::vector<InkInputSample>& samples = item.samples();
    if (samples.empty()) {
        return;
    }
    // One sample has no direction for a ribbon or a segment, so every brush form paints it as a
    // filled dot with a radius of at least 1.
    if (samples.size() == 1) {
        CanvasPaint dot = paint;
        dot.style = PaintStyle::fill;
        canvas.drawCircle(pointOf(samples[0]),
                          std::max(static_cast<double>(paint.strokeWidth) / 2.0, 1.0), dot);
        return;
    }
    switch (style.brushForm) {
        case BrushRenderForm::solid:
            paintPolyline(canvas, samples, paint);
            return;
        case BrushRenderForm::tapered:
        case BrushRenderForm::inkBrush:
            paintTaperedRibbon(canvas, samples, paint, style);
            return;
        case BrushRenderForm::calligraphy:
            if (const std::optional<CanvasPath> outline =
                    calligraphyRibbonPathFor(samples, style)) {
                canvas.drawPath(*outline, CanvasPaint::filled(paint.color));
            }
            return;
        case BrushRenderForm::marker: {
            // Colour and width carry over from the given paint; its caps and joins are replaced by
            // square ends and bevelled corners.
            CanvasPaint marker =
                CanvasPaint::stroked(paint.color, 0.0, StrokeCap::square, StrokeJoin::bevel);
            marker.strokeWidth = paint.strokeWidth;
            paintPolyline(canvas, samples, marker);
            return;
        }
        case BrushRenderForm::textured:
            paintPencil(canvas, samples, paint, style);
            return;
        case BrushRenderForm::dryBrush:
            paintDryBrush(canvas, samples, paint, style);
            return;
    }
}

}  // namespace corvane
