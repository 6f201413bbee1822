#include "rendering/QtBoardCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include "rendering/raster/GaussianBlurKernel.h"

namespace corvane {

namespace {

// Blurred shapes need a coverage mask of their device area; beyond this many pixels the blurred
// layer is left out rather than allocate without bound.
constexpr double kMaxBlurMaskPixels = 64.0 * 1024.0 * 1024.0;

Qt::PenCapStyle toQt(StrokeCap cap) {
    switch (cap) {
        case StrokeCap::butt:
            return Qt::FlatCap;
        case StrokeCap::round:
            return Qt::RoundCap;
        case StrokeCap::square:
            break;
    }
    return Qt::SquareCap;
}

Qt::PenJoinStyle toQt(StrokeJoin join) {
    switch (join) {
        case StrokeJoin::miter:
            return Qt::SvgMiterJoin;  // falls back to a bevel beyond the miter limit
        case StrokeJoin::round:
            return Qt::RoundJoin;
        case StrokeJoin::bevel:
            break;
    }
    return Qt::BevelJoin;
}

QColor toQColor(ArgbColor color) {
    return QColor::fromRgba(color.value());
}

// How many device pixels a logical length becomes under `t`, on average over directions.
double transformScale(const QTransform& t) {
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

bool hasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The laid-out lines of one text: one QTextLayout per paragraph, each line placed on the
// text's common line grid.
class QtTextBackend final : public CanvasTextLayout::Backend {
  public:
    struct Paragraph {
        std::unique_ptr<QTextLayout> layout;
        double xOffset = 0.0;  // centring within the text's width
    };
    std::vector<Paragraph> paragraphs;
};

// Glyphs drawn larger than this many device pixels are drawn by QPainter from their outlines,
// smaller ones from images it keeps of them.
constexpr double kLargestCachedGlyph = 64.0;

// The x offset FreeType put on an outline taken at one pixel per font unit: the fraction of a
// unit by which a straight segment's end, which lies on whole units, is off (0 when it has none).
double unitOffsetOf(const QPainterPath& glyph) {
    for (int k = 0; k < glyph.elementCount(); ++k) {
        const QPainterPath::Element element = glyph.elementAt(k);
        if (element.isLineTo()) {
            return element.x - std::floor(element.x);
        }
    }
    return -1.0;
}

// The font draws (some) glyphs from pictures, colour or bitmap, rather than from outlines: an
// emoji font, for one.
bool hasPictureGlyphs(const QRawFont& font) {
    for (const char* table : {"CBLC", "sbix", "COLR", "EBLC"}) {
        if (!font.fontTable(table).isEmpty()) {
            return true;
        }
    }
    return false;
}

// Adds the outlines of `run`'s glyphs, laid out from `origin`, to `path`. Not through QPainter:
// it takes outlines from FreeType with whatever sub-pixel offset the glyph image it rendered last
// (in any paint on the thread, for any size of the face) left set, so that large text came out
// shifted by up to a few hundredths of a pixel depending on what was painted before. Here the
// outlines are taken at one pixel per font unit, where that offset shows as the fraction of a
// unit by which the points that lie on whole units are off, and taken away. False, adding
// nothing, for a run with a glyph drawn from a picture (a colour emoji): the painter draws such
// a run.
bool addGlyphOutlines(QPainterPath& path, const QGlyphRun& run, QPointF origin) {
    QRawFont units = run.rawFont();
    const double size = units.pixelSize();
    const double unitsPerEm = units.unitsPerEm();
    // Asked first: a picture font sized anew shares the face whose size its pictures are drawn at.
    if (!(size > 0.0) || !(unitsPerEm > 0.0) || hasPictureGlyphs(units)) {
        return false;
    }
    units.setPixelSize(unitsPerEm);
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    std::vector<QPainterPath> outlines;
    outlines.reserve(static_cast<std::size_t>(glyphs.size()));
    double offset = -1.0;
    for (const quint32 glyph : glyphs) {
        outlines.push_back(units.pathForGlyph(glyph));
        if (offset < 0.0) {
            offset = unitOffsetOf(outlines.back());
        }
    }
    if (offset < 0.0) {
        // No straight segment among them: the offset is the same for a glyph that has one.
        const QList<quint32> probe = units.glyphIndexesForString(QStringLiteral("I"));
        offset = probe.isEmpty() ? 0.0 : std::max(unitOffsetOf(units.pathForGlyph(probe[0])), 0.0);
    }
    // Outline points lie on a grid of 1/384 unit (26.6 points, the midpoints between them and
    // the thirds that make cubic curves of quadratic ones): back on it, the points are exactly
    // those of an outline taken without the offset.
    constexpr double kGrid = 384.0;
    const double scale = size / unitsPerEm;
    for (std::size_t i = 0; i < outlines.size() && i < static_cast<std::size_t>(positions.size());
         ++i) {
        QPainterPath& glyph = outlines[i];
        const QPointF at = origin + positions[static_cast<qsizetype>(i)];
        for (int k = 0; k < glyph.elementCount(); ++k) {
            const QPainterPath::Element element = glyph.elementAt(k);
            const double x = std::round((element.x - offset) * kGrid) / kGrid;
            glyph.setElementPositionAt(k, at.x() + x * scale, at.y() + element.y * scale);
        }
        path.addPath(glyph);
    }
    return true;
}

std::vector<QString> splitParagraphs(const std::string& text) {
    std::vector<QString> paragraphs;
    const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (const QString& part : all.split(QLatin1Char('\n'))) {
        paragraphs.push_back(part);
    }
    return paragraphs;
}

}  // namespace

QtBoardCanvas::QtBoardCanvas(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    QPaintDevice* device = painter_.device();
    if (device != nullptr && device->devType() == QInternal::Image) {
        auto* image = static_cast<QImage*>(device);
        if (image->format() == QImage::Format_ARGB32_Premultiplied && !image->isNull()) {
            image_ = image;
        }
    }
}

QtBoardCanvas::QtBoardCanvas(QPainter& painter, const QRect& area) : QtBoardCanvas(painter) {
    area_ = area;
    painter_.setClipRect(area);
}

bool QtBoardCanvas::drawsShapes(const CanvasPaint& paint) {
    // The only clip the rasterizer keeps to is the canvas's own area.
    if (image_ == nullptr || !DeviceShapeBuilder::draws(paint) ||
        (painter_.hasClipping() && !area_) || painter_.opacity() != 1.0 ||
        painter_.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return false;
    }
    const QTransform t = painter_.deviceTransform();
    if (t.type() > QTransform::TxScale || !(t.m11() > 0.0) || t.m22() != t.m11()) {
        return false;
    }
    if (rasterizer_ == nullptr) {
        const QRect painted = area_ ? area_->intersected(image_->rect()) : image_->rect();
        rasterizer_ = std::make_unique<CoverageRasterizer>(
            reinterpret_cast<std::uint32_t*>(image_->bits()), image_->width(), image_->height(),
            image_->bytesPerLine(), painted.left(), painted.top(), painted.right() + 1,
            painted.bottom() + 1);
        shapes_ = std::make_unique<DeviceShapeBuilder>(painted.top(), painted.bottom() + 1);
    }
    shapes_->setTransform({t.m11(), t.m22(), t.dx(), t.dy()});
    return true;
}

QSizeF QtBoardCanvas::devicePixels() const {
    const QPaintDevice* device = painter_.device();
    if (device == nullptr) {
        return {};
    }
    // An image or a pixmap counts in pixels; a window in logical units.
    if (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap) {
        return {static_cast<double>(device->width()), static_cast<double>(device->height())};
    }
    const double ratio = device->devicePixelRatio();
    return {device->width() * ratio, device->height() * ratio};
}

QRectF QtBoardCanvas::paintedDevicePixels() const {
    const QRectF device(QPointF(0.0, 0.0), devicePixels());
    return area_ ? device.intersected(QRectF(*area_)) : device;
}

std::optional<CanvasRect> QtBoardCanvas::visibleArea() const {
    const QTransform t = painter_.deviceTransform();
    if (painter_.device() == nullptr || t.type() > QTransform::TxScale || !(t.m11() > 0.0) ||
        !(t.m22() > 0.0)) {
        return std::nullopt;
    }
    const QRectF pixels = paintedDevicePixels();
    return CanvasRect{(pixels.left() - t.dx()) / t.m11(), (pixels.top() - t.dy()) / t.m22(),
                      (pixels.right() - t.dx()) / t.m11(), (pixels.bottom() - t.dy()) / t.m22()};
}

void QtBoardCanvas::save() {
    painter_.save();
}

void QtBoardCanvas::restore() {
    painter_.restore();
}

void QtBoardCanvas::scale(double sx, double sy) {
    painter_.scale(sx, sy);
}

QPainterPath QtBoardCanvas::toQPainterPath(const CanvasPath& path) {
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    out.reserve(static_cast<int>(std::min<std::size_t>(path.points().size(), 1u << 30)));
    const auto& points = path.points();
    std::size_t i = 0;
    for (const CanvasPath::Verb verb : path.verbs()) {
        switch (verb) {
            case CanvasPath::Verb::move:
                out.moveTo(points[i].x, points[i].y);
                ++i;
                break;
            case CanvasPath::Verb::line:
                out.lineTo(points[i].x, points[i].y);
                ++i;
                break;
            case CanvasPath::Verb::quad:
                out.quadTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
                i += 2;
                break;
            case CanvasPath::Verb::close:
                out.closeSubpath();
                break;
        }
    }
    return out;
}

void QtBoardCanvas::applyPaint(QPainter& painter, const CanvasPaint& paint, bool opaqueMask) const {
    const QColor color = opaqueMask ? QColor(Qt::black) : toQColor(paint.color);
    painter.setRenderHint(QPainter::Antialiasing, paint.antiAlias);
    if (paint.style == PaintStyle::stroke) {
        // As wide as the rasterizer draws it: the painter's transform scales the pen.
        const double scale = transformScale(painter.combinedTransform());
        const double width = scale > 0.0 ? paint.deviceStrokeWidth(scale) / scale
                                         : static_cast<double>(paint.strokeWidth);
        QPen pen(color, width, Qt::SolidLine, toQt(paint.cap), toQt(paint.join));
        pen.setMiterLimit(4.0);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
    }
}

double QtBoardCanvas::deviceBlurSigma(double logicalSigma) const {
    // The painter's combined transform already holds the device's pixel ratio.
    return logicalSigma * transformScale(painter_.combinedTransform());
}

template <class Draw>
void QtBoardCanvas::paintShape(const CanvasPaint& paint, const QRectF& logicalBounds, Draw&& draw) {
    if (paint.blurSigma.has_value()) {
        paintBlurred(paint, logicalBounds, draw);
        return;
    }
    applyPaint(painter_, paint, false);
    draw(painter_);
}

template <class Draw>
void QtBoardCanvas::paintBlurred(const CanvasPaint& paint, const QRectF& logicalBounds,
                                 Draw&& draw) {
    const GaussianBlurKernel kernel =
        GaussianBlurKernel::forSigma(deviceBlurSigma(*paint.blurSigma));
    if (kernel.isIdentity()) {
        applyPaint(painter_, paint, false);
        draw(painter_);
        return;
    }
    // Logical units to device pixels, the device's pixel ratio included: the mask is made and the
    // layer placed in the pixels every other pass draws to.
    const double ratio = painter_.device() != nullptr ? painter_.device()->devicePixelRatio() : 1.0;
    const QTransform toDevice = painter_.combinedTransform();

    // The shape's device area, grown by the stroke and by the kernel's reach, and cut to the part
    // that can reach the visible device.
    const double strokeMargin =
        paint.style == PaintStyle::stroke ? static_cast<double>(paint.strokeWidth) + 1.0 : 1.0;
    const double reach = kernel.extent() + 1.0;
    QRectF area = toDevice
                      .mapRect(logicalBounds.adjusted(-strokeMargin, -strokeMargin, strokeMargin,
                                                      strokeMargin))
                      .adjusted(-reach, -reach, reach, reach);
    if (painter_.device() != nullptr) {
        area = area.intersected(paintedDevicePixels().adjusted(-reach, -reach, reach, reach));
    }
    if (!(area.width() >= 1.0 && area.height() >= 1.0) ||
        area.width() * area.height() > kMaxBlurMaskPixels) {
        return;
    }
    const QRect pixels = area.toAlignedRect();

    QImage mask(pixels.size(), QImage::Format_Alpha8);
    if (mask.isNull()) {
        return;
    }
    mask.fill(0);
    {
        QPainter maskPainter(&mask);
        maskPainter.setTransform(toDevice * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
        applyPaint(maskPainter, paint, true);
        draw(maskPainter);
    }

    const int width = pixels.width();
    const int height = pixels.height();
    std::vector<float> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)] = static_cast<float>(row[x]) / 255.0f;
        }
    }
    kernel.apply(coverage, width, height);

    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
        return;
    }
    const double alpha = paint.color.alpha();
    const double red = paint.color.red() * alpha / 255.0;
    const double green = paint.color.green() * alpha / 255.0;
    const double blue = paint.color.blue() * alpha / 255.0;
    const auto channel = [](double value, double m) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(value * m, 0.0, 255.0)));
    };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(layer.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double m = std::clamp(
                static_cast<double>(
                    coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)]),
                0.0, 1.0);
            row[x] = (channel(alpha, m) << 24) | (channel(red, m) << 16) |
                     (channel(green, m) << 8) | channel(blue, m);
        }
    }
    layer.setDevicePixelRatio(ratio);

    painter_.save();
    painter_.resetTransform();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.drawImage(QPointF(pixels.x() / ratio, pixels.y() / ratio), layer);
    painter_.restore();
}

void QtBoardCanvas::drawCapDot(CanvasPath::Point at, const CanvasPaint& paint) {
    const double width = static_cast<double>(paint.strokeWidth);
    if (!(width > 0.0) || paint.cap == StrokeCap::butt) {
        return;
    }
    CanvasPaint fill = paint;
    fill.style = PaintStyle::fill;
    const double half = width / 2.0;
    const QRectF box(at.x - half, at.y - half, width, width);
    paintShape(fill, box, [&](QPainter& painter) {
        if (paint.cap == StrokeCap::round) {
            painter.drawEllipse(box);
        } else {
            painter.drawRect(box);
        }
    });
}

void QtBoardCanvas::drawPath(const CanvasPath& path, const CanvasPaint& paint) {
    if (path.empty()) {
        return;
    }
    if (drawsShapes(paint)) {
        shapes_->drawPath(path, paint, *rasterizer_);
        return;
    }
    const QPainterPath qtPath = toQPainterPath(path);
    paintShape(paint, qtPath.controlPointRect(),
               [&](QPainter& painter) { painter.drawPath(qtPath); });
    if (paint.style == PaintStyle::stroke) {
        // A sub-path whose points all coincide strokes to nothing in QPainter; its cap must show.
        path.forEachSubPath([&](CanvasPath::Point start, std::size_t segments, bool allAtStart) {
            if (segments > 0 && allAtStart) {
                drawCapDot(start, paint);
            }
        });
    }
}

void QtBoardCanvas::drawLine(BoardPoint from, BoardPoint to, const CanvasPaint& paint) {
    if (paint.style == PaintStyle::stroke && drawsShapes(paint)) {
        shapes_->drawLine(from, to, paint, *rasterizer_);
        return;
    }
    if (from.x() == to.x() && from.y() == to.y()) {
        if (paint.style == PaintStyle::stroke) {
            drawCapDot({from.x(), from.y()}, paint);
        }
        return;
    }
    const QLineF line(from.x(), from.y(), to.x(), to.y());
    const QRectF bounds = QRectF(line.p1(), line.p2()).normalized();
    paintShape(paint, bounds, [&](QPainter& painter) { painter.drawLine(line); });
}

void QtBoardCanvas::drawCircle(BoardPoint center, double radius, const CanvasPaint& paint) {
    if (!(radius >= 0.0)) {
        return;
    }
    if (drawsShapes(paint)) {
        shapes_->drawCircle(center, radius, paint, *rasterizer_);
        return;
    }
    const QRectF box(center.x() - radius, center.y() - radius, 2.0 * radius, 2.0 * radius);
    paintShape(paint, box, [&](QPainter& painter) { painter.drawEllipse(box); });
}

void QtBoardCanvas::drawRect(const CanvasRect& rect, const CanvasPaint& paint) {
    if (drawsShapes(paint)) {
        shapes_->drawRect(rect, paint, *rasterizer_);
        return;
    }
    const QRectF box(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom));
    paintShape(paint, box, [&](QPainter& painter) { painter.drawRect(box); });
}

void QtBoardCanvas::drawOval(const CanvasRect& rect, const CanvasPaint& paint) {
    if (drawsShapes(paint)) {
        shapes_->drawOval(rect, paint, *rasterizer_);
        return;
    }
    const QRectF box(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom));
    paintShape(paint, box, [&](QPainter& painter) { painter.drawEllipse(box); });
}

CanvasTextLayout QtBoardCanvas::layoutText(const std::string& text, const CanvasTextStyle& style) {
    const std::vector<QString> paragraphs = splitParagraphs(text);
    const double lineHeight = style.lineHeight * style.fontSize;
    const double emptyHeight =
        std::isfinite(lineHeight)
            ? std::max(lineHeight, 0.0) * static_cast<double>(paragraphs.size())
            : 0.0;
    if (!hasGuiApplication() || !std::isfinite(style.fontSize) || style.fontSize <= 0.0 ||
        !std::isfinite(lineHeight) || painter_.device() == nullptr) {
        return CanvasTextLayout(text, style, 0.0, emptyHeight);
    }

    QPaintDevice* device = painter_.device();
    QFont font = QGuiApplication::font();
    font.setPointSizeF(style.fontSize * 72.0 / device->logicalDpiY());
    font.setWeight(static_cast<QFont::Weight>(std::clamp(style.fontWeight, 1, 1000)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);

    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);

    auto backend = std::make_shared<QtTextBackend>();
    std::vector<double> widths;
    int lineIndex = 0;
    double width = 0.0;
    for (const QString& paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font, device);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        double paragraphWidth = 0.0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(1.0e6);
            const double ascent = line.ascent();
            const double descent = line.descent();
            const double top = lineIndex * lineHeight;
            const double baseline =
                ascent + descent > 0.0 ? top + ascent * lineHeight / (ascent + descent) : top;
            line.setPosition(QPointF(0.0, baseline - ascent));
            paragraphWidth = std::max(paragraphWidth, line.naturalTextWidth());
            ++lineIndex;
        }
        layout->endLayout();
        widths.push_back(paragraphWidth);
        width = std::max(width, paragraphWidth);
        backend->paragraphs.push_back({std::move(layout), 0.0});
    }
    if (style.align == CanvasTextAlign::center) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            backend->paragraphs[i].xOffset = (width - widths[i]) / 2.0;
        }
    }
    const double height = std::max(lineHeight, 0.0) * lineIndex;
    return CanvasTextLayout(text, style, width, height, std::move(backend));
}

void QtBoardCanvas::drawText(const CanvasTextLayout& layout, BoardPoint topLeft) {
    const auto* backend = dynamic_cast<const QtTextBackend*>(layout.backend().get());
    if (backend == nullptr) {
        if (layout.backend() != nullptr) {
            // Laid out by another canvas: lay it out again here.
            drawText(layoutText(layout.text(), layout.style()), topLeft);
        }
        return;
    }
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, true);
    const QColor color = toQColor(layout.style().color);
    painter_.setPen(color);
    painter_.setBrush(Qt::NoBrush);
    const double deviceScaleSquared = std::abs(painter_.deviceTransform().determinant());
    const auto large = [deviceScaleSquared](const QGlyphRun& run) {
        const double size = run.rawFont().pixelSize();
        return size * size * deviceScaleSquared > kLargestCachedGlyph * kLargestCachedGlyph;
    };
    for (const QtTextBackend::Paragraph& paragraph : backend->paragraphs) {
        const QPointF origin(topLeft.x() + paragraph.xOffset, topLeft.y());
        const QList<QGlyphRun> runs = paragraph.layout->glyphRuns();
        if (std::none_of(runs.begin(), runs.end(), large)) {
            paragraph.layout->draw(&painter_, origin);
            continue;
        }
        QPainterPath outlines;
        outlines.setFillRule(Qt::WindingFill);
        std::vector<const QGlyphRun*> small;
        bool outlined = true;
        for (const QGlyphRun& run : runs) {
            if (!large(run)) {
                small.push_back(&run);
            } else if (!addGlyphOutlines(outlines, run, origin)) {
                // Pictures (a colour emoji) are drawn by the layout alone at this size.
                outlined = false;
                break;
            }
        }
        if (!outlined) {
            paragraph.layout->draw(&painter_, origin);
            continue;
        }
        for (const QGlyphRun* run : small) {
            painter_.drawGlyphRun(origin, *run);
        }
        painter_.fillPath(outlines, color);
    }
    painter_.restore();
}

}  // namespace corvane
