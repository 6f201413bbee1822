/*
 * Implements small toolbar controls that mostly paint themselves from a few fields and report
 * input through callbacks handed in from outside. Setters store the new look and request a
 * repaint, in several cases only when the value really changes. The thickness slider keeps apart
 * moves by the user, which reach its callback, and values set by code, which do not. The drag
 * handle turns mouse events into start, dragTo and end calls, with one flag deciding which of them
 * are due.
 */
#include "ui/ToolbarControls.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSlider>

namespace corvane {

namespace {

QColor activeFill() {
    return QColor::fromRgba(ToolbarPalette::kActiveFill);
}

// The build gives the version, so that the badge says what the package and --version say.
constexpr const char* kBadgeVersion = "v" CORVANE_VERSION;

// A press on the slider's track puts the handle where it landed; the usual style only steps it
// towards the press.
class PressToSetSliderStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The answer is a mask of mouse buttons, so it makes only a left press jump; other hints
        // keep the base style's answer.
        if (hint == SH_Slider_AbsoluteSetButtons) {
            return Qt::LeftButton;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

ToolbarIconButton::ToolbarIconButton(const QString& key, ToolbarGlyph glyph,
                                     std::optional<std::string> imageName, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), imageName_(std::move(imageName)) {
    setObjectName(key);
    setFixedSize(kToolbarButtonSize, kToolbarButtonSize);
    setFocusPolicy(Qt::NoFocus);
    // Nothing to run yet; setOperation enables the button once it has an operation.
    setEnabled(false);
    // Reads operation_ at the time of the click, so setOperation can replace it without a new
    // connection.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (operation_) {
            operation_();
        }
    });
}

void ToolbarIconButton::setActive(bool active) {
    if (active != active_) {
        active_ = active;
        update();
    }
}

void ToolbarIconButton::setGlyph(ToolbarGlyph glyph) {
    if (glyph != glyph_) {
        glyph_ = glyph;
        update();
    }
}

void ToolbarIconButton::setOperation(std::function<void()> operation) {
    operation_ = std::move(operation);
    // An empty function disables the button. A real switch raises EnabledChange, and changeEvent
    // repaints for it, so no update is needed here.
    setEnabled(static_cast<bool>(operation_));
}

// Active wins over hover, so an active button looks the same under the pointer. Being disabled is
// no state of its own here; paintEvent deals with it separately.
ToolbarButtonState ToolbarIconButton::faceState() const {
    if (active_) {
        return ToolbarButtonState::active;
    }
    return hovering_ ? ToolbarButtonState::hover : ToolbarButtonState::normal;
}

QString ToolbarIconButton::currentImagePath() const {
    return imageName_ ? toolbarButtonImageResourcePath(*imageName_, faceState()) : QString();
}

void ToolbarIconButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRectF box(0.0, 0.0, kToolbarButtonSize, kToolbarButtonSize);
    // The glyph painter is told whether the button is enabled, whereas an image has no disabled
    // variant among the face states and is faded through the painter's opacity below.
    if (!imageName_) {
        paintToolbarButtonFace(painter, box, glyph_, faceState(), isEnabled());
        return;
    }
    if (!isEnabled()) {
        painter.setOpacity(ToolbarPalette::kDisabledOpacity);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(box.toRect(), toolbarButtonPixmap(*imageName_, faceState()));
}

void ToolbarIconButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToolbarIconButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToolbarIconButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
    QAbstractButton::changeEvent(event);
}

ToolbarMenuIcon::ToolbarMenuIcon(const QString& key, ToolbarGlyph glyph, QWidget* parent)
    : QWidget(parent), glyph_(glyph) {
    setObjectName(key);
    setFixedSize(kToolbarButtonSize, kToolbarButtonSize);
}

void ToolbarMenuIcon::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The state is fixed: this icon does not react to the pointer.
    paintToolbarButtonFace(painter, QRectF(0.0, 0.0, kToolbarButtonSize, kToolbarButtonSize),
                           glyph_, ToolbarButtonState::active);
}

ToolbarColorSwatch::ToolbarColorSwatch(const QString& key, QRgb color,
                                       std::function<void()> operation, QWidget* parent)
    : QAbstractButton(parent), color_(color) {
    setObjectName(key);
    setFixedSize(kWidth, kToolbarButtonSize);
    setFocusPolicy(Qt::NoFocus);
    // The operation is called unchecked, so it must not be empty.
    connect(this, &QAbstractButton::clicked, this,
            [operation = std::move(operation)] { operation(); });
}

void ToolbarColorSwatch::setSelected(bool selected) {
    if (selected != selected_) {
        selected_ = selected;
        update();
    }
}

void ToolbarColorSwatch::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The ring's 2 px pen covers radii 12.5 to 14.5 and the disc with its outline ends at 11.5,
    // which leaves a 1 px gap between them.
    if (selected_) {
        painter.setPen(QPen(activeFill(), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 13.5, 13.5);
    }
    painter.setPen(QPen(QColor(255, 255, 255, 64), 1.0));
    painter.setBrush(QColor::fromRgba(color_));
    painter.drawEllipse(centre, 11.0, 11.0);
}

// The line the slider's value would draw, from 4 to the width less 4, at half the height.
class ToolbarThicknessSlider::Preview final : public QWidget {
  public:
    explicit Preview(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("thickness-preview"));
        setFixedSize(28, 20);
    }

    void setValue(double value) {
        if (value != value_) {
            value_ = value;
            update();
        }
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor::fromRgba(ToolbarPalette::kGlyph), previewStrokeWidth(value_),
                            Qt::SolidLine, Qt::RoundCap));
        const double y = height() / 2.0;
        // The round caps reach half the stroke past each end: a 6 px line covers 1 to 27 of the 28
        // px.
        painter.drawLine(QPointF(4.0, y), QPointF(width() - 4.0, y));
    }

  private:
    double value_ = 1.0;
};

ToolbarThicknessSlider::ToolbarThicknessSlider(std::function<void(double)> onChange,
                                               QWidget* parent)
    : QWidget(parent),
      onChange_(std::move(onChange)),
      preview_(new Preview(this)),
      slider_(new QSlider(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("thickness-slider"));
    setFixedSize(168, kToolbarButtonSize);
    slider_->setRange(kMinimum, kMaximum);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setFocusPolicy(Qt::NoFocus);
    // Created after the slider, so that it outlives it among this widget's children.
    auto* pressToSet = new PressToSetSliderStyle();
    // setStyle takes no ownership, so the style is freed as a child of this widget.
    pressToSet->setParent(this);
    slider_->setStyle(pressToSet);
    // The handle overhangs the 4 px groove by 5 px on both sides, 14 px in all; with a width of 14
    // and a radius of 7 it is a circle.
    slider_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255, 255, 255, 60);"
        " border-radius: 2px; }"
        "QSlider::sub-page:horizontal { height: 4px; background: #5B8CFF; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: #FFFFFF; width: 14px; margin: -5px 0;"
        " border-radius: 7px; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(preview_);
    // The stretch gives the slider what is left of the 168 px: 168 - 28 - 4 - 4 = 132.
    layout->addWidget(slider_, 1);
    // Connected after setRange, which may move the initial value into the range and would then
    // report that as a change. The preview and tooltip are updated before onChange_ runs.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        show(value);
        if (onChange_) {
            onChange_(value);
        }
    });
    // Fills in the preview and tooltip for the first time without calling onChange_.
    show(kMinimum);
}

double ToolbarThicknessSlider::previewStrokeWidth(double value) {
    // Scales the thickness down to fit the preview: up to 3.2 gives 1 px, 16 gives 5 px, and from
    // 32 on it stays at 10 px.
    return std::clamp(value / 3.2, 1.0, 10.0);
}

void ToolbarThicknessSlider::setThickness(double thickness) {
    // NaN is caught first because std::clamp would hand it through and lround has no meaningful
    // result for it. Infinities end at the nearer limit.
    const double held = std::isnan(thickness)
                            ? kMinimum
                            : std::clamp(thickness, double{kMinimum}, double{kMaximum});
    // With signals on, a value set by code would come back through onChange_ as if the user had
    // moved the slider.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(std::lround(held)));
    // Shows the unrounded value: for 4.6, if in range, the slider stands at 5 and the tooltip says
    // 5, while value_ and the preview keep 4.6.
    show(held);
}

void ToolbarThicknessSlider::show(double value) {
    value_ = value;
    preview_->setValue(value);
    setToolTip(QStringLiteral("thickness %1").arg(std::lround(value)));
}

ToolbarVersionBadge::ToolbarVersionBadge(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("toolbar-version"));
    setFixedSize(58, kToolbarButtonSize);
    setToolTip(QStringLiteral("Version ") + QString::fromLatin1(kBadgeVersion));
}

void ToolbarVersionBadge::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont badge(font());
    badge.setPixelSize(11);
    badge.setBold(true);
    painter.setFont(badge);
    painter.setPen(QColor::fromRgba(ToolbarPalette::kGlyph));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromLatin1(kBadgeVersion));
}

ToolbarDragHandle::ToolbarDragHandle(Operations operations, QWidget* parent)
    : QWidget(parent), operations_(std::move(operations)) {
    setObjectName(QStringLiteral("toolbar-drag-handle"));
    setFixedSize(28, 80);
    setCursor(Qt::SizeAllCursor);
}

QPointF ToolbarDragHandle::windowPosition(const QMouseEvent& event) const {
    // In the handle's own coordinates the position would shift whenever the handle itself moves
    // during the drag; the window's coordinates do not depend on where it is.
    return mapTo(window(), event.position());
}

void ToolbarDragHandle::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 120));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Centres lie at x 10 and 18 and y 32, 40 and 48, so the grid is centred on (14, 40),
            // the middle of the 28 by 80 handle.
            painter.drawEllipse(QPointF(10.0 + 8.0 * column, 32.0 + 8.0 * row), 1.75, 1.75);
        }
    }
}

void ToolbarDragHandle::mousePressEvent(QMouseEvent* event) {
    // Accepted for the other buttons too, so that the press does not go on to the parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton || dragging_) {
        return;
    }
    // Set before the call, so that if start hides the handle, hideEvent sees the drag and ends it.
    dragging_ = true;
    operations_.start(windowPosition(*event));
}

void ToolbarDragHandle::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Moves also arrive while only another button is held; those are not part of a drag.
    if (dragging_) {
        operations_.dragTo(windowPosition(*event));
    }
}

void ToolbarDragHandle::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && dragging_) {
        // Cleared before the call, so that if end hides the handle, hideEvent does not end the
        // same drag twice.
        dragging_ = false;
        operations_.end();
    }
}

void ToolbarDragHandle::hideEvent(QHideEvent* event) {
    // A hidden handle gets no release; end the drag the way a cancelled pointer would.
    if (dragging_) {
        dragging_ = false;
        operations_.end();
    }
    QWidget::hideEvent(event);
}

}  // namespace corvane
