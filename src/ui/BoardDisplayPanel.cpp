/*
 * Shows the displays as a column of radio-style rows and reports the one that is clicked.
 * setDisplays compares the new list and selection with those shown and rebuilds the rows only when
 * they differ. A click only calls the select callback; the mark moves once setDisplays is called
 * with the new id.
 */
#include "ui/BoardDisplayPanel.h"

#include <utility>

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/faces/ToolbarButtonFace.h"

namespace corvane {

namespace {

constexpr int kRowHeight = 44;
// Added above and below each row, so a row asks for 44 + 2 + 2 = 48 pixels and neighbours stand 4
// apart.
constexpr int kRowMargin = 2;
// Written as alpha, red, green, blue. fromRgba keeps the alpha byte, which the QColor constructor
// taking a QRgb would ignore.
const QColor kAccent = QColor::fromRgba(0xFF5B8CFF);
const QColor kMuted = QColor::fromRgba(0x66FFFFFF);
const QColor kLabel = QColor::fromRgba(0xE8FFFFFF);

// Order counts, because the titles number the displays by position. Only the id and label are
// compared, so a change elsewhere in the info causes no rebuild and the callback goes on passing
// the earlier info.
bool sameDisplays(const std::vector<OverlayDisplayInfo>& a,
                  const std::vector<OverlayDisplayInfo>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.id == y.id && x.label() == y.label();
           });
}

}  // namespace

DisplayOption::DisplayOption(const OverlayDisplayInfo& display, int index, bool selected,
                             QWidget* parent)
    : QAbstractButton(parent),
      title_(QStringLiteral("Display %1").arg(index + 1)),
      subtitle_(QString::fromStdString(display.label())),
      selected_(selected) {
    setObjectName(QStringLiteral("display-option-") + QString::fromStdString(display.id));
    setCursor(Qt::PointingHandCursor);
    // Clicking a row leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

QSize DisplayOption::sizeHint() const {
    return {220, kRowHeight};
}

void DisplayOption::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(rect());
    // Selection wins over hover, so a selected row looks the same under the mouse.
    if (selected_) {
        QColor tint = kAccent;
        tint.setAlpha(0x40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(box, 8.0, 8.0);
    } else if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(0x14FFFFFF));
        painter.drawRoundedRect(box, 8.0, 8.0);
    }

    // The radio mark: filled white when selected, an empty ring otherwise.
    const QPointF centre(box.left() + 18.0, box.center().y());
    // The brush may still hold the row's background, which would fill the ring.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(selected_ ? QColor(Qt::white) : kMuted, 2.0));
    painter.drawEllipse(centre, 8.0, 8.0);
    if (selected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, 4.0, 4.0);
    }

    QFont titleFont = font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(kLabel);
    // Starts clear of the ring, whose outer edge lies at 18 + 8 + 1 = 27. Title and subtitle share
    // this box, one at its top and one at its bottom.
    const QRectF text = box.adjusted(38.0, 4.0, -8.0, -4.0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, title_);
    QFont subtitleFont = font();
    subtitleFont.setPixelSize(12);
    painter.setFont(subtitleFont);
    QColor subtitleColor = selected_ ? QColor(Qt::white) : kMuted;
    if (selected_) {
        subtitleColor.setAlphaF(0.7F);
    }
    painter.setPen(subtitleColor);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom, subtitle_);
}

BoardDisplayPanel::BoardDisplayPanel(Select select, QWidget* parent)
    : QWidget(parent), select_(std::move(select)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Displays"), this);
    QFont font = title->font();
    font.setPixelSize(13);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: #E8FFFFFF;"));
    column->addWidget(title);
    rows_ = new QVBoxLayout();
    rows_->setSpacing(0);
    column->addLayout(rows_);
    // Comes last because it fills rows_.
    setDisplays({}, std::nullopt);
}

void BoardDisplayPanel::setDisplays(const std::vector<OverlayDisplayInfo>& displays,
                                    const std::optional<std::string>& selectedId) {
    // built_ tells an empty list already shown from a panel not yet filled, which would otherwise
    // compare as equal.
    if (built_ && selectedId == selectedId_ && sameDisplays(displays, displays_)) {
        return;
    }
    built_ = true;
    displays_ = displays;
    selectedId_ = selectedId;
    // takeAt gives up the item but does not delete its widget, so both are deleted, the widget
    // first because it is reached through the item. Spacing items have no widget, and deleting
    // null does nothing.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (displays_.empty()) {
        auto* none = new QLabel(QStringLiteral("No displays"), this);
        none->setObjectName(QStringLiteral("display-panel-empty"));
        none->setStyleSheet(QStringLiteral("color: #66FFFFFF;"));
        rows_->addWidget(none);
    }
    for (std::size_t i = 0; i < displays_.size(); ++i) {
        const OverlayDisplayInfo& display = displays_[i];
        auto* option = new DisplayOption(display, static_cast<int>(i),
                                         selectedId_ && *selectedId_ == display.id, this);
        // The display is captured by copy: the reference points into displays_, which the next
        // rebuild replaces.
        connect(option, &QAbstractButton::clicked, this, [this, display] {
            if (select_) {
                select_(display);
            }
        });
        rows_->addSpacing(kRowMargin);
        rows_->addWidget(option);
        rows_->addSpacing(kRowMargin);
    }
    adjustSize();
}

// Child widgets paint after their parent, so the title and rows appear on top of this background.
void BoardDisplayPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintToolbarPanel(painter, QRectF(rect()));
}

}  // namespace corvane
