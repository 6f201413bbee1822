#include "rendering/surface/BoardSurfaceCompositor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include "rendering/BoardFrameBuilder.h"
#include "rendering/QtBoardCanvas.h"
#include "rendering/surface/BoardSurfaceBounds.h"
#include "rendering/surface/BoardSurfaceDamage.h"
#include "rendering/surface/BoardSurfaceTextMeasure.h"

namespace corvane {

namespace {

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Equal down to the bit, so that any change of paint, even to or from NaN, counts.
bool samePaintStyle(const BoardPaintStyle& a, const BoardPaintStyle& b) {
    return a.color == b.color && sameBits(a.thickness, b.thickness) &&
           sameBits(a.opacity, b.opacity) && a.capPolicy == b.capPolicy &&
           a.brushForm == b.brushForm && sameBits(a.startTaper, b.startTaper) &&
           sameBits(a.endTaper, b.endTaper) && sameBits(a.velocityOpacity, b.velocityOpacity) &&
           sameBits(a.footprintAspectRatio, b.footprintAspectRatio) &&
           sameBits(a.rotation, b.rotation) && sameBits(a.grain, b.grain);
}

// Brushes whose look near the old samples stays the same when samples are added: lines, the
// marker, the nib and the textured brushes change only from the third-last painted sample on.
// Tapered ribbons spread their taper and speed-dependent opacity over the whole stroke.
bool growsLocally(BrushRenderForm form) {
    switch (form) {
        case BrushRenderForm::solid:
        case BrushRenderForm::calligraphy:
        case BrushRenderForm::marker:
        case BrushRenderForm::textured:
        case BrushRenderForm::dryBrush:
            return true;
        case BrushRenderForm::tapered:
        case BrushRenderForm::inkBrush:
            break;
    }
    return false;
}

// Samples before the third-last painted one keep their pixels when a locally growing stroke
// grows: smoothing joins each sample to the midpoint of the next two.
constexpr std::size_t kSamplesReshapedByGrowth = 3;

// Copies the device pixels that hold `area` (logical pixels) from one image to another of the
// same size and format, row by row. Pixels on the area's edge at a fractional ratio are copied
// whole: a painter clipped to a region with many rectangles goes through a much slower path.
void copyPixels(const QImage& from, QImage& to, const QRegion& area, double devicePixelRatio) {
    const QRect image = to.rect();
    for (const QRect& rect : area) {
        const QRect device =
            BoardSurfaceBounds::devicePixelsOf(rect, devicePixelRatio).intersected(image);
        if (device.isEmpty()) {
            continue;
        }
        const auto offset = static_cast<std::size_t>(device.left()) * sizeof(QRgb);
        const auto bytes = static_cast<std::size_t>(device.width()) * sizeof(QRgb);
        for (int row = device.top(); row <= device.bottom(); ++row) {
            std::memcpy(to.scanLine(row) + offset, from.constScanLine(row) + offset, bytes);
        }
    }
}

// The rectangles `painter` is clipped to, in its coordinates, when they map onto whole device
// pixels; otherwise none.
QRegion clipRectangles(const QPainter& painter) {
    const QTransform& toDevice = painter.deviceTransform();
    const auto whole = [](double value) {
        return std::floor(value) == value && std::abs(value) <= double{1 << 24};
    };
    if (painter.hasClipping()) {
        return toDevice.type() <= QTransform::TxScale && whole(toDevice.m11()) &&
                       whole(toDevice.m22()) && whole(toDevice.dx()) && whole(toDevice.dy())
                   ? painter.clipRegion()
                   : QRegion();
    }
    // A widget's paint event clips to the area to repaint through the engine, in the device's
    // pixels, where the widget may stand anywhere in its window.
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || toDevice.type() > QTransform::TxTranslate || !whole(toDevice.dx()) ||
        !whole(toDevice.dy())) {
        return {};
    }
    return engine->systemClip().translated(-static_cast<int>(toDevice.dx()),
                                           -static_cast<int>(toDevice.dy()));
}

}  // namespace

BoardSurfaceCompositor::SampleKey BoardSurfaceCompositor::keyOf(const InkInputSample& sample) {
    return {std::bit_cast<std::uint64_t>(sample.x()), std::bit_cast<std::uint64_t>(sample.y()),
            std::bit_cast<std::uint64_t>(sample.pressure()), sample.timestampMicros(),
            sample.pressureAvailable()};
}

BoardSurfaceCompositor::BoardSurfaceCompositor(bool layerCacheEnabled)
    : cacheEnabled_(layerCacheEnabled) {}

QRegion BoardSurfaceCompositor::advance(BoardSurfacePainter painter, QSize size,
                                        double devicePixelRatio) {
    if (!painter_.has_value() || size != size_ || devicePixelRatio != devicePixelRatio_) {
        painter_ = std::move(painter);
        return restart(size, devicePixelRatio);
    }
    const BoardSurfacePainter& old = *painter_;
    if (!painter.shouldRepaint(old)) {
        painter_ = std::move(painter);
        return {};
    }
    if (!cacheEnabled_) {
        painter_ = std::move(painter);
        frameCurrent_ = false;
        return QRegion(surfaceRect());
    }
    if (painter.content() != old.content() ||
        painter.fadingInkLifetime() != old.fadingInkLifetime() ||
        painter.laserTrailLifetime() != old.laserTrailLifetime()) {
        painter_ = std::move(painter);
        return restart(size, devicePixelRatio);
    }
    const bool timePassed = painter.now() != old.now();
    const bool trailChanged = painter.laserTrail() != old.laserTrail();
    painter_ = std::move(painter);
    if (painter_->content() == BoardSurfaceContent::nothing) {
        return {};  // nothing was shown and nothing is
    }

    BoardSurfaceDamage damage(size_);
    damage.add(layer_.sync(painter_->paintedSession(), size_, devicePixelRatio_,
                           painter_->fadingInkLifetime(), painter_->now()));
    if (timePassed) {
        // Fading ink that left the session is in the sync's damage; what stays fades further.
        damage.add(liveTimedArea());
    }
    damage.add(advanceDraft(*painter_));
    if (timePassed || trailChanged) {
        const QRectF area = laserArea(*painter_);
        damage.add(laserArea_);
        damage.add(area);
        laserArea_ = area;
    }
    frameCurrent_ = frameCurrent_ && damage.isEmpty();
    return damage.region();
}

QRegion BoardSurfaceCompositor::restart(QSize size, double devicePixelRatio) {
    size_ = size;
    devicePixelRatio_ = devicePixelRatio;
    measure_ = boardSurfaceTextMeasure(devicePixelRatio);
    draft_ = DraftRecord{};
    laserArea_ = QRectF();
    frameCurrent_ = false;
    // Nothing is known of what the frame shows: restore all of it from the layer.
    liveArea_ = QRegion(surfaceRect());
    if (!cacheEnabled_) {
        layer_.reset();
    } else if (painter_->content() != BoardSurfaceContent::nothing) {
        layer_.sync(painter_->paintedSession(), size_, devicePixelRatio_,
                    painter_->fadingInkLifetime(), painter_->now());
        advanceDraft(*painter_);
        laserArea_ = laserArea(*painter_);
    }
    // While nothing is shown the layer keeps what it holds, so that a board shown again (the
    // hold key, a toggle) goes on from there instead of painting every item anew.
    return QRegion(surfaceRect());
}

QRectF BoardSurfaceCompositor::advanceDraft(const BoardSurfacePainter& painter) {
    const BoardItemPtr& item = painter.currentItem();
    if (item == nullptr) {
        const QRectF area = draft_.area;
        draft_ = DraftRecord{};
        return area;
    }
    const BoardPaintStyle style =
        BoardFrameBuilder::paintStyleFor(*item, painter.fadingInkLifetime(), painter.now(), true);
    const QRectF area = BoardSurfaceBounds::ofItem(*item, style, measure_);
    const StrokeItem* stroke = item->asStroke();
    const bool sameLook = draft_.item != nullptr && draft_.item->kind() == item->kind() &&
                          samePaintStyle(style, draft_.style);
    const bool grown = sameLook && stroke != nullptr && extendsPaintedSamples(*stroke);

    QRectF damage = draft_.area.united(area);
    if (sameLook && stroke == nullptr && item == draft_.item) {
        damage = QRectF();  // shapes, texts and markers never change once made
    } else if (grown) {
        const std::size_t painted = draft_.samples.size();
        const std::size_t count = stroke->samples().size();
        if (count == painted) {
            damage = QRectF();
        } else if (growsLocally(style.brushForm)) {
            const std::size_t first =
                painted > kSamplesReshapedByGrowth ? painted - kSamplesReshapedByGrowth : 0;
            damage = BoardSurfaceBounds::ofStrokeSamples(*stroke, style, first, count);
        }
    }

    if (!grown) {
        draft_.samples.clear();
    }
    if (stroke != nullptr) {
        const auto& samples = stroke->samples();
        for (std::size_t i = draft_.samples.size(); i < samples.size(); ++i) {
            draft_.samples.push_back(keyOf(samples[i]));
        }
    }
    draft_.item = item;
    draft_.style = style;
    draft_.area = area;
    return damage;
}

bool BoardSurfaceCompositor::extendsPaintedSamples(const StrokeItem& stroke) const {
    const auto& samples = stroke.samples();
    return samples.size() >= draft_.samples.size() &&
           std::equal(draft_.samples.begin(), draft_.samples.end(), samples.begin(),
                      [](const SampleKey& key, const InkInputSample& sample) {
                          return key == keyOf(sample);
                      });
}

QRectF BoardSurfaceCompositor::liveTimedArea() const {
    QRectF area;
    const BoardSessionPtr& live = layer_.liveSession();
    if (live == nullptr || painter_ == std::nullopt) {
        return area;
    }
    for (const BoardItemPtr& item : live->items()) {
        if (BoardSurfaceBounds::dependsOnTime(*item)) {
            area = area.united(BoardSurfaceBounds::ofItem(
                *item,
                BoardFrameBuilder::paintStyleFor(*item, painter_->fadingInkLifetime(),
                                                 painter_->now(), false),
                measure_));
        }
    }
    return area;
}

QRectF BoardSurfaceCompositor::laserArea(const BoardSurfacePainter& painter) const {
    const LaserTrail& trail = *painter.laserTrail();
    if (trail.points().empty()) {
        return {};
    }
    const auto pruned = trail.pruneExpired(painter.laserTrailLifetime(), painter.now());
    return BoardSurfaceBounds::ofLaserEffects(
        BoardFrameBuilder::laserEffectsFor(*pruned, painter.laserTrailLifetime(), painter.now()));
}

void BoardSurfaceCompositor::paint(QPainter& painter) {
    if (!painter_.has_value() || painter_->content() == BoardSurfaceContent::nothing) {
        return;
    }
    if (cacheEnabled_) {
        refreshFrame();
    } else {
        repaintWholeFrame();
    }
    if (frameIsLayer_ && layerIsClear()) {
        // Clear pixels laid over the device change none of its pixels; left unread, the
        // layer's fresh image takes no resident memory while the board is empty.
        return;
    }
    const QImage& shown = frameIsLayer_ ? layer_.image() : frame_;
    if (shown.isNull()) {
        // Out of memory for an image of the surface: paint straight onto the device.
        QtBoardCanvas canvas(painter);
        painter_->paint(canvas,
                        {static_cast<double>(size_.width()), static_cast<double>(size_.height())});
        return;
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRegion clip = clipRectangles(painter);
    if (clip.rectCount() > 1) {
        // A painter clipped to a single rectangle blends the image straight, many times faster
        // than through a clip of many. The rectangles are apart on the device too, so no pixel
        // is blended twice. Each clip replaces the one before (the painter's own comes back
        // with its state below): saving and restoring the state around every rectangle cost
        // more than painting it.
        for (const QRect& rect : clip) {
            painter.setClipRect(rect, Qt::ReplaceClip);
            painter.drawImage(QPointF(0.0, 0.0), shown);
        }
    } else {
        painter.drawImage(QPointF(0.0, 0.0), shown);
    }
    painter.restore();
}

bool BoardSurfaceCompositor::layerIsClear() const {
    // The layer holds some of the painted session's items over its background.
    const BoardSessionPtr& session = painter_->paintedSession();
    return session != nullptr && session->items().empty() &&
           BoardFrameBuilder::backgroundColorFor(session->backgroundMode()).alpha() == 0;
}

bool BoardSurfaceCompositor::ensureFrameImage() {
    const QSize pixels(static_cast<int>(std::ceil(size_.width() * devicePixelRatio_)),
                       static_cast<int>(std::ceil(size_.height() * devicePixelRatio_)));
    if (frame_.size() == pixels && frame_.devicePixelRatio() == devicePixelRatio_) {
        return true;
    }
    frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (frame_.isNull()) {
        return false;
    }
    frame_.setDevicePixelRatio(devicePixelRatio_);
    return true;
}

void BoardSurfaceCompositor::repaintWholeFrame() {
    if (frameCurrent_ || size_.isEmpty() || !ensureFrameImage()) {
        return;
    }
    frame_.fill(Qt::transparent);
    QPainter painter(&frame_);
    QtBoardCanvas canvas(painter);
    painter_->paint(canvas,
                    {static_cast<double>(size_.width()), static_cast<double>(size_.height())});
    frameCurrent_ = true;
}

void BoardSurfaceCompositor::refreshFrame() {
    if (frameCurrent_) {
        return;
    }
    frameIsLayer_ = false;
    const QImage& layer = layer_.image();
    if (layer.isNull() || layer_.liveSession() == nullptr) {
        frame_ = QImage();
        return;
    }
    QRegion restore = layer_.takeChangedArea();
    const BoardSurfacePainter& inputs = *painter_;
    const CanvasSize size{static_cast<double>(size_.width()), static_cast<double>(size_.height())};
    const BoardRenderFrame frame = inputs.renderer().buildFrame(
        *layer_.liveSession(), size, inputs.currentItem(),
        FadingInkLifetime(inputs.fadingInkLifetime()), inputs.laserTrail(),
        LaserTrailLifetime(inputs.laserTrailLifetime()), inputs.now());
    BoardSurfaceDamage live(size_);
    for (const BoardItemRenderCommand& command : frame.itemCommands()) {
        live.add(BoardSurfaceBounds::ofItem(*command.item, command.style, measure_));
    }
    for (const BoardItemRenderCommand& command : frame.currentItemCommands()) {
        live.add(BoardSurfaceBounds::ofItem(*command.item, command.style, measure_));
    }
    live.add(BoardSurfaceBounds::ofLaserEffects(frame.effectCommands()));
    if (frame_.isNull() && live.isEmpty()) {
        // Until the first live item the frame would be a copy of the layer: windows copy from
        // the layer instead, and no second screen-sized image is held at rest after start-up.
        liveArea_ = QRegion();
        frameIsLayer_ = true;
        frameCurrent_ = true;
        return;
    }
    if (frame_.size() != layer.size() || frame_.devicePixelRatio() != layer.devicePixelRatio()) {
        frame_ = QImage();
        if (!ensureFrameImage() || frame_.size() != layer.size()) {
            frame_ = QImage();
            return;  // out of memory: paint straight from the items instead
        }
        restore = QRegion(surfaceRect());
    }

    // The frame equals the layer everywhere but where live items were or will be painted, and
    // where the layer itself changed: copy the layer there, then paint the live items whole and
    // unclipped, as a full repaint paints them.
    restore += liveArea_;
    restore += live.region();
    copyPixels(layer, frame_, restore, devicePixelRatio_);
    QPainter painter(&frame_);
    QtBoardCanvas canvas(painter);
    inputs.renderer().paintFrame(canvas, frame);
    liveArea_ = live.region();
    frameCurrent_ = true;
}

}  // namespace corvane
