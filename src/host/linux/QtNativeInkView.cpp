#include "host/linux/QtNativeInkView.h"

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "host/linux/NativeInkPainter.h"

namespace corvane::host {

namespace {

// Keeps the ink layer over the whole of its parent.
class FollowParentSize final : public QObject {
  public:
    FollowParentSize(QWidget& layer, QWidget& parent) : QObject(&layer), layer_(&layer) {
        parent.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            layer_->setGeometry(static_cast<QWidget*>(watched)->rect());
        }
        return false;
    }

  private:
    QWidget* layer_;
};

constexpr double kLargestCoordinate = 32767.0;

int whole(double value) {
    return static_cast<int>(
        std::lround(std::clamp(value, -kLargestCoordinate, kLargestCoordinate)));
}

// Device pixels for `logical` pixels at `scale`, within what an image can hold.
int devicePixels(int logical, double scale) {
    return static_cast<int>(std::ceil(std::clamp(logical * scale, 0.0, kLargestCoordinate)));
}

}  // namespace

// The layer's widget: holds what it draws and redraws all of it on every paint (nothing is
// cached between paints).
class NativeInkLayerWidget final : public QWidget {
  public:
    explicit NativeInkLayerWidget(QWidget& parent) : QWidget(&parent) {
        setObjectName(QStringLiteral("corvaneNativeInkView"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    void setContentsScale(double scale) {
        contentsScale_ = scale;
        image_ = QImage();
    }
    void clearContent() {
        frames_.clear();
        tileFrames_.clear();
        // The old pixels go at once, so nothing stale shows until the next paint.
        image_ = QImage();
        update();
    }
    std::size_t heldImageBytes() const { return static_cast<std::size_t>(image_.sizeInBytes()); }
    void replaceContent(std::vector<NativeProcessedInkFrame> frames,
                        std::vector<NativeInkTileFrame> tileFrames) {
        frames_ = std::move(frames);
        tileFrames_ = std::move(tileFrames);
        update();
    }
    void appendContent(std::vector<NativeProcessedInkFrame> frames,
                       std::vector<NativeInkTileFrame> tileFrames, std::optional<Rect> dirty) {
        std::move(frames.begin(), frames.end(), std::back_inserter(frames_));
        std::move(tileFrames.begin(), tileFrames.end(), std::back_inserter(tileFrames_));
        if (dirty) {
            // Cut to the layer in floating point first: the bounds may lie far outside any
            // whole-pixel range.
            const QRectF area =
                QRectF(dirty->x, dirty->y, dirty->width, dirty->height).intersected(QRectF(rect()));
            update(area.toAlignedRect());
        } else {
            update();
        }
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (frames_.empty() && tileFrames_.empty()) {
            // Nothing to lay over the App: no screen-sized image is held until ink arrives, and
            // the one of the last ink goes.
            image_ = QImage();
            return;
        }
        if (!prepareImage()) {
            return;
        }
        {
            // Step 1: clear the region being redrawn, in the layer's image only.
            QPainter ink(&image_);
            ink.setClipRegion(event->region());
            ink.setCompositionMode(QPainter::CompositionMode_Source);
            ink.fillRect(rect(), Qt::transparent);
            // Step 2: draw all the content again.
            NativeInkPainter::paint(ink, frames_, tileFrames_);
        }
        // Step 3: lay the ink over what the App painted below.
        QPainter window(this);
        window.setClipRegion(event->region());
        window.setCompositionMode(QPainter::CompositionMode_SourceOver);
        window.drawImage(QPointF(0, 0), image_);
    }

  private:
    // An image the layer's size at the contents scale; false when none can be made.
    bool prepareImage() {
        const QSize pixels(devicePixels(width(), contentsScale_),
                           devicePixels(height(), contentsScale_));
        if (image_.isNull() || image_.size() != pixels) {
            image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            if (image_.isNull()) {
                return false;
            }
            image_.setDevicePixelRatio(contentsScale_);
            image_.fill(Qt::transparent);
        }
        return true;
    }

    double contentsScale_ = 1;
    std::vector<NativeProcessedInkFrame> frames_;
    std::vector<NativeInkTileFrame> tileFrames_;
    QImage image_;
};

QtNativeInkView::QtNativeInkView(QWidget& parent) : widget_(new NativeInkLayerWidget(parent)) {
    widget_->setGeometry(parent.rect());
    new FollowParentSize(*widget_, parent);
    widget_->show();
}

QtNativeInkView::~QtNativeInkView() {
    delete widget_.data();
}

void QtNativeInkView::bringToFront() {
    if (widget_) {
        widget_->raise();
    }
}

void QtNativeInkView::setFrame(const Rect& frame) {
    if (widget_) {
        widget_->setGeometry(whole(frame.x), whole(frame.y), whole(frame.width),
                             whole(frame.height));
    }
}

void QtNativeInkView::setContentsScale(double scale) {
    if (widget_) {
        widget_->setContentsScale(scale);
    }
}

void QtNativeInkView::setHidden(bool hidden) {
    if (widget_) {
        widget_->setHidden(hidden);
    }
}

bool QtNativeInkView::isHidden() const {
    return !widget_ || widget_->isHidden();
}

std::size_t QtNativeInkView::heldImageBytes() const {
    return widget_ ? widget_->heldImageBytes() : 0;
}

bool QtNativeInkView::hasBackingSurface() const {
    // The layer draws into an image of its own whenever it paints.
    return static_cast<bool>(widget_);
}

void QtNativeInkView::clearContents() {
    if (widget_) {
        widget_->clearContent();
    }
}

void QtNativeInkView::replaceContent(std::vector<NativeProcessedInkFrame> frames,
                                     std::vector<NativeInkTileFrame> tileFrames) {
    if (widget_) {
        widget_->replaceContent(std::move(frames), std::move(tileFrames));
    }
}

void QtNativeInkView::appendContent(std::vector<NativeProcessedInkFrame> frames,
                                    std::vector<NativeInkTileFrame> tileFrames,
                                    std::optional<Rect> dirty) {
    if (widget_) {
        widget_->appendContent(std::move(frames), std::move(tileFrames), dirty);
    }
}

Rect ContentViewInkParent::bounds() const {
    if (!contentView_) {
        return {};
    }
    const QRect rect = contentView_->rect();
    return {static_cast<double>(rect.x()), static_cast<double>(rect.y()),
            static_cast<double>(rect.width()), static_cast<double>(rect.height())};
}

std::unique_ptr<NativeInkView> ContentViewInkParent::createInkView() {
    if (!contentView_) {
        return nullptr;
    }
    return std::make_unique<QtNativeInkView>(*contentView_);
}

}  // namespace corvane::host
