/*
 * Shows a message on a rounded panel near the bottom of its parent and takes it away when its time
 * is up. showMessage sets the text first, because the height placeIn works out depends on it, then
 * shows the bar and starts the timer that clears and hides it.
 */
#include "ui/TransientMessageBar.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/faces/ToolbarButtonFace.h"

namespace corvane {

TransientMessageBar::TransientMessageBar(toolkit::Executor& executor, QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), hideTimer_(executor) {
    setObjectName(QString::fromLatin1(kObjectName));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    QFont font = label_->font();
    font.setPixelSize(13);
    label_->setFont(font);
    label_->setStyleSheet(QStringLiteral("color: #E8FFFFFF;"));
    layout->addWidget(label_);
    hide();
}

void TransientMessageBar::showMessage(const std::string& text, std::chrono::milliseconds duration) {
    label_->setText(QString::fromStdString(text));
    if (parentWidget() != nullptr) {
        placeIn(parentWidget()->size());
    }
    show();
    raise();
    hideTimer_.start(duration, [this] {
        label_->clear();
        hide();
    });
}

QString TransientMessageBar::text() const {
    // isHidden tells of the bar itself, so a message counts as shown even while its parent is not
    // on screen.
    return isHidden() ? QString() : label_->text();
}

void TransientMessageBar::placeIn(QSize viewport) {
    // At least 24 pixels stay free on either side unless the lower bound of 120 applies: a page
    // 400 wide gives a bar of 352, one 1000 wide gives 560 with its left edge at 220.
    const int width = std::clamp(viewport.width() - 48, 120, kMaxWidth);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((viewport.width() - width) / 2, viewport.height() - kBottomMargin - height, width,
                height);
}

void TransientMessageBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintToolbarPanel(painter, QRectF(rect()));
}

}  // namespace corvane
