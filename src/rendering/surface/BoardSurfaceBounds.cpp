#include "rendering/surface/BoardSurfaceBounds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QChar>
#include <QString>

#include "board/BoardBounds.h"
#include "rendering/BoardAnnotationPainter.h"
#include "tools/ToolKind.h"

namespace corvane {

namespace {

// Anti-aliasing reaches one device pixel beyond a shape; two logical pixels cover device pixel
// ratios down to one half.
constexpr double kAntiAliasMargin = 2.0;
// The laser line's outer glow is 20.8 wide and blurred with a deviation of 6 (the head's glow is
// smaller); a three-box blur spreads about three deviations plus three device pixels.
constexpr double kLaserReach = 48.0;
// Far beyond any screen, still exactly representable in the integer rectangles Qt repaints.
constexpr double kEverywhereHalfExtent = 1.0e9;

QRectF inflated(double left, double top, double right, double bottom, double reach) {
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom) || !std::isfinite(reach)) {
        return BoardSurfaceBounds::everywhere();
    }
    return QRectF(QPointF(left - reach, top - reach), QPointF(right + reach, bottom + reach));
}

double width32(double thickness) {
    // Painters stroke with the width as a paint stores it, in single precision.
    return std::abs(static_cast<double>(static_cast<float>(thickness)));
}

QRectF ofShape(const ShapeItem& shape, const BoardPaintStyle& style) {
    const double w = width32(style.thickness);
    double reach = w / 2.0;
    if (shape.shapeKind() == ShapeKind::arrow) {
        // The head's barbs end within hypot(head length, half head width) of the tip.
        const double headLength = std::max(4.0 * w, 12.0);
        const double headWidth = std::max(2.4 * w, 8.0);
        reach += std::hypot(headLength, headWidth / 2.0);
    }
    const BoardBounds box = BoardBounds::fromLTRB(shape.start().x(), shape.start().y(),
                                                  shape.end().x(), shape.end().y());
    return inflated(box.left(), box.top(), box.right(), box.bottom(), reach + kAntiAliasMargin);
}

QRectF ofMarker(const NumberedMarkerItem& marker, const BoardPaintStyle& style) {
    const double radius = std::abs(marker.radius());
    const double ring = std::abs(std::min(style.thickness * 0.5, 0.22 * marker.radius()));
    // The label is centred on the disc: decimal digits (and a sign) are narrower than the font
    // size, and its glyphs stay within one font size above and below the centre.
    const double fontSize = std::max(1.05 * marker.radius(), 14.0);
    const auto characters = static_cast<double>(std::to_string(marker.number()).size());
    const double label = std::max(characters * fontSize / 2.0, 0.0) + fontSize;
    const double reach = std::max(radius + ring / 2.0, label) + kAntiAliasMargin;
    const BoardPoint c = marker.center();
    return inflated(c.x(), c.y(), c.x(), c.y(), reach);
}

}  // namespace

QRectF BoardSurfaceBounds::everywhere() {
    return QRectF(-kEverywhereHalfExtent, -kEverywhereHalfExtent, 2.0 * kEverywhereHalfExtent,
                  2.0 * kEverywhereHalfExtent);
}

bool BoardSurfaceBounds::isEverywhere(const QRectF& area) {
    return area.contains(everywhere());
}

bool BoardSurfaceBounds::dependsOnTime(const BoardItem& item) {
    return item.kind() == BoardItemKind::stroke && item.tool() == ToolKind::fadingPen;
}

double BoardSurfaceBounds::strokeReach(const BoardPaintStyle& style) {
    // Every brush stays within one full width of its samples: ribbons reach at most 0.69 of it
    // (ink brush at full pressure), streaks 0.42, bristles 0.55, fibres 0.35, a square cap 0.71.
    // Only the calligraphy nib grows with its aspect ratio, to a quarter of width × ratio.
    double reach = std::max(width32(style.thickness), std::abs(style.thickness));
    if (style.brushForm == BrushRenderForm::calligraphy) {
        reach = std::max(reach, std::abs(style.thickness * style.footprintAspectRatio) * 0.25);
    }
    return reach + kAntiAliasMargin;
}

QRectF BoardSurfaceBounds::ofStrokeSamples(const StrokeItem& stroke, const BoardPaintStyle& style,
                                           std::size_t first, std::size_t end) {
    const auto& samples = stroke.samples();
    end = std::min(end, samples.size());
    if (first >= end) {
        return {};
    }
    double left = samples[first].x();
    double right = left;
    double top = samples[first].y();
    double bottom = top;
    for (std::size_t i = first + 1; i < end; ++i) {
        left = std::min(left, samples[i].x());
        right = std::max(right, samples[i].x());
        top = std::min(top, samples[i].y());
        bottom = std::max(bottom, samples[i].y());
    }
    // min/max drop a NaN that is not first; a sample that is not finite makes the whole stroke
    // unpredictable, so look for one explicitly.
    for (std::size_t i = first; i < end; ++i) {
        if (!std::isfinite(samples[i].x()) || !std::isfinite(samples[i].y())) {
            return everywhere();
        }
    }
    return inflated(left, top, right, bottom, strokeReach(style));
}

bool BoardSurfaceBounds::strokeReaches(const StrokeItem& stroke, const BoardPaintStyle& style,
                                       const QRectF& area) {
    return anyStrokeRun(stroke, style, [&](const QRectF& run) {
        return isEverywhere(run) || run.intersects(area);
    });
}

QRectF BoardSurfaceBounds::ofText(const TextAnnotationItem& text, const TextMeasure& measure) {
    if (!measure) {
        return everywhere();
    }
    CanvasTextStyle style;
    style.fontSize = text.fontSize();
    style.fontWeight = BoardAnnotationPainter::kTextWeight;
    style.lineHeight = BoardAnnotationPainter::kTextLineHeight;
    style.align = CanvasTextAlign::start;
    const QSizeF laidOut = measure(text.text(), style);
    const QString characters = QString::fromUtf8(
        text.text().data(),
        static_cast<qsizetype>(std::min<std::size_t>(text.text().size(), 1u << 30)));
    double marks = 0.0;
    for (const QChar c : characters) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing) {
            marks += 1.0;
        }
    }
    const double size = std::abs(text.fontSize());
    const BoardPoint anchor = text.anchor();
    return inflated(anchor.x(), anchor.y(), anchor.x() + laidOut.width(),
                    anchor.y() + laidOut.height(), size * (1.0 + marks) + kAntiAliasMargin);
}

QRectF BoardSurfaceBounds::ofItem(const BoardItem& item, const BoardPaintStyle& style,
                                  const TextMeasure& measure) {
    return visitBoardItem(item, [&](const auto& kind) -> QRectF {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, StrokeItem>) {
            return ofStrokeSamples(kind, style, 0, kind.samples().size());
        } else if constexpr (std::is_same_v<Kind, ShapeItem>) {
            return ofShape(kind, style);
        } else if constexpr (std::is_same_v<Kind, NumberedMarkerItem>) {
            return ofMarker(kind, style);
        } else {
            return ofText(kind, measure);
        }
    });
}

QRectF BoardSurfaceBounds::ofLaserEffects(const std::vector<BoardEffectRenderCommand>& effects) {
    QRectF area;
    const auto add = [&](BoardPoint p) {
        area = area.united(inflated(p.x(), p.y(), p.x(), p.y(), kLaserReach));
    };
    for (const BoardEffectRenderCommand& effect : effects) {
        add(effect.point);
        for (const BoardPoint& p : effect.points) {
            add(p);
        }
    }
    return area;
}

QRect BoardSurfaceBounds::devicePixelsOf(const QRect& area, double devicePixelRatio) {
    return QRect(QPoint(static_cast<int>(std::floor(area.left() * devicePixelRatio)),
                        static_cast<int>(std::floor(area.top() * devicePixelRatio))),
                 QPoint(static_cast<int>(std::ceil((area.right() + 1) * devicePixelRatio)) - 1,
                        static_cast<int>(std::ceil((area.bottom() + 1) * devicePixelRatio)) - 1));
}

}  // namespace corvane
