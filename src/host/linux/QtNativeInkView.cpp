#include "host/linux/QtNativeInkView.h"

#include <QEvent>
#include <algorithm>
#include <cmath>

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

int whole(double value) {
    return static_cast<int>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace

QtNativeInkView::QtNativeInkView(QWidget& parent) : widget_(new QWidget(&parent)) {
    widget_->setObjectName(QStringLiteral("corvaneNativeInkView"));
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget_->setAttribute(Qt::WA_NoSystemBackground);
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
    contentsScale_ = scale;
}

void QtNativeInkView::setHidden(bool hidden) {
    if (widget_) {
        widget_->setHidden(hidden);
    }
}

bool QtNativeInkView::isHidden() const {
    return !widget_ || widget_->isHidden();
}

bool QtNativeInkView::hasBackingSurface() const {
    // The layer paints into its window's backing store.
    return static_cast<bool>(widget_);
}

void QtNativeInkView::clearContents() {
    if (widget_) {
        widget_->update();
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
