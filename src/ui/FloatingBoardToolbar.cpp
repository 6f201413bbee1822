/*
 * Builds a drag handle and two rows of controls in a scrolling area, and turns what the user does
 * with them into calls on the callbacks in operations_. The constructor creates the controls once
 * and keeps pointers to those whose look can change; setInputs later writes session, style and
 * panel state into them and creates nothing. Undo, redo and pointer mode have no operation until
 * setInputs has run. The brush preset menu is different: it is built anew at each opening from the
 * catalog last passed in, and its choice and dismissal paths share brushChoiceMade_, so that the
 * first to run ends the popup capture and the other does nothing.
 */
#include "ui/FloatingBoardToolbar.h"

#include <array>
#include <utility>

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ui/FloatingLayout.h"
#include "ui/InteractiveRegionReporter.h"
#include "ui/ToolbarControls.h"

namespace corvane {

namespace {

// The colour is 64 bits wide so that an opaque value such as 0xFFFFFFFF stays positive and
// compares equal to the std::int64_t that setInputs reads from the tool style.
struct SwatchEntry {
    const char* key;
    std::int64_t color;
};

// Array order is the order in the row. Each colour must be unique, because swatches_ is keyed by
// it and a repeated colour would leave the earlier swatch out of later selection updates. Each key
// must start with "color-", which buildSecondaryRow cuts off by length.
constexpr std::array<SwatchEntry, 5> kSwatches = {{
    {"color-white", 0xFFFFFFFF},
    {"color-red", 0xFFFF2D2D},
    {"color-blue", 0xFF5B8CFF},
    {"color-green", 0xFF50E090},
    {"color-yellow", 0xFFFFD84D},
}};

struct BackgroundEntry {
    BoardBackgroundMode mode;
    const char* key;
    ToolbarGlyph glyph;
};

// The same rules hold here as for the swatches: one entry per mode, since backgroundButtons_ is
// keyed by mode, and a "background-" prefix on each key, since the rest of it becomes the button's
// label.
constexpr std::array<BackgroundEntry, 3> kBackgrounds = {{
    {BoardBackgroundMode::transparent, "background-transparent", ToolbarGlyph::layersClear},
    {BoardBackgroundMode::whiteboard, "background-whiteboard", ToolbarGlyph::lightMode},
    {BoardBackgroundMode::blackboard, "background-blackboard", ToolbarGlyph::darkMode},
}};

// The image a tool button shows, by its key; the other tool buttons draw their glyph.
std::optional<std::string> imageNameForToolbarKey(const QString& key) {
    if (key == QLatin1String("tool-pen")) {
        return "pen";
    }
    if (key == QLatin1String("tool-highlighter")) {
        return "highlighter";
    }
    if (key == QLatin1String("tool-laser")) {
        return "laser";
    }
    if (key == QLatin1String("tool-fading")) {
        return "ink_fading";
    }
    return std::nullopt;
}

// The switch has no default label, so compilers that check enum switches can warn when a new
// ToolKind is left out. The fading pen leaves the switch by break and shares the fallback glyph at
// the end.
ToolbarGlyph glyphForTool(ToolKind tool) {
    switch (tool) {
        case ToolKind::pen:
            return ToolbarGlyph::pencil;
        case ToolKind::highlighter:
            return ToolbarGlyph::marker;
        case ToolKind::line:
            return ToolbarGlyph::lineChart;
        case ToolKind::arrow:
            return ToolbarGlyph::outwardArrow;
        case ToolKind::rectangle:
            return ToolbarGlyph::square;
        case ToolKind::ellipse:
            return ToolbarGlyph::circleOutline;
        case ToolKind::text:
            return ToolbarGlyph::textFields;
        case ToolKind::numberedMarker:
            return ToolbarGlyph::pin;
        case ToolKind::eraser:
            return ToolbarGlyph::cleaning;
        case ToolKind::laser:
            return ToolbarGlyph::radioButton;
        case ToolKind::fadingPen:
            break;
    }
    return ToolbarGlyph::gesture;
}

// The row is returned without a parent; the constructor adds it to the layout of the rows widget,
// which then owns it. Its size is fixed, so hiding or showing an item moves the items after it but
// never changes the scrolled width.
QWidget* makeRow(const char* key) {
    auto* row = new QWidget;
    row->setObjectName(QString::fromLatin1(key));
    row->setFixedSize(FloatingBoardToolbar::kRowWidth, FloatingBoardToolbar::kRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(FloatingBoardToolbar::kItemGap);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return row;
}

// The row becomes the item's parent and deletes it, so callers keep plain pointers. Items stand
// from left to right in the order of these calls.
void addToRow(QWidget* row, QWidget* item) {
    item->setParent(row);
    row->layout()->addWidget(item);
}

// The button that opens the brush preset menu; its face is the menu icon inside it.
class BrushMenuButton final : public QAbstractButton {
  public:
    explicit BrushMenuButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("brush-preset-menu"));
        setFixedSize(kToolbarButtonSize, kToolbarButtonSize);
        setFocusPolicy(Qt::NoFocus);
        auto* icon = new ToolbarMenuIcon(QStringLiteral("brush-preset-menu-button"),
                                         ToolbarGlyph::brush, this);
        // Without this the icon, which lies on top of the button, would take the mouse presses
        // itself and clicked would not be emitted for them.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }

  protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is required even though the
    // child icon does the drawing.
    void paintEvent(QPaintEvent* /*event*/) override {}
};

// The yellow bar at the lower right of the highlighter button; it takes no input.
class HighlighterBar final : public QWidget {
  public:
    explicit HighlighterBar(QWidget* button) : QWidget(button) {
        // The name is read from the button once, here, so the button must already have its final
        // object name.
        setObjectName(button->objectName() + QStringLiteral("-marker"));
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        // The position is fixed in the button's own coordinates, from 22 to 32 across and 28 to 32
        // down, and does not follow a change of the button's size.
        setGeometry(22, 28, 10, 4);
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(ToolbarPalette::kHighlighterBar));
        // A radius of 2 is half of the bar's height of 4, which makes both ends fully round.
        painter.drawRoundedRect(QRectF(rect()), 2.0, 2.0);
    }
};

}  // namespace

// The sideways-scrolling area of the two rows; a vertical wheel scrolls it sideways.
class FloatingBoardToolbar::ScrollArea final : public QScrollArea {
  public:
    explicit ScrollArea(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The rows keep their own fixed width; if the area resized them to its viewport there
        // would be nothing to scroll.
        setWidgetResizable(false);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        // Two rows of 36 and the gap of 8 give 80 pixels, exactly the height of the rows widget,
        // so there is no vertical overflow.
        setFixedHeight(2 * kRowHeight + kRowGap);
    }

  protected:
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        // A sideways delta wins over a vertical one. A usual wheel notch is 120, so turning down
        // one notch gives a step of -120 and moves the value up by 60, to the right; the scroll
        // bar itself keeps the value within its range.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
        // Accepting the event even at either end of the range keeps it from passing on to the
        // parent widget.
        event->accept();
    }
};

// The handle's lambdas capture this and reach the callbacks through operations_, so the toolbar
// must outlive the handle's use of them; as a child, the handle is deleted with the toolbar. The
// rows get their layout and fixed size before setWidget, because the scroll area shows the widget
// at the size it has.
FloatingBoardToolbar::FloatingBoardToolbar(FloatingBoardToolbarOperations operations,
                                           FrameScheduler& frames, QWidget* parent)
    : QWidget(parent),
      operations_(std::move(operations)),
      frames_(frames),
      handle_(new ToolbarDragHandle({.start = [this](QPointF p) { operations_.startDrag(p); },
                                     .dragTo = [this](QPointF p) { operations_.dragTo(p); },
                                     .end = [this] { operations_.endDrag(); }},
                                    this)),
      scrollArea_(new ScrollArea(this)) {
    setObjectName(QString::fromLatin1(kObjectName));
    setAttribute(Qt::WA_TranslucentBackground, true);

    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("board-toolbar-rows"));
    rows->setAutoFillBackground(false);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(kRowGap);
    rowsLayout->addWidget(buildPrimaryRow());
    rowsLayout->addWidget(buildSecondaryRow());
    rows->setFixedSize(kRowWidth, 2 * kRowHeight + kRowGap);
    scrollArea_->setWidget(rows);
    // setWidget turns the background filling on; the panel shows through instead.
    rows->setAutoFillBackground(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    layout->setSpacing(kItemGap);
    // Ties the toolbar's size to the layout's size hint. When setMaximumToolbarWidth changes the
    // width of the scroll area, the toolbar follows without a resize call.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(handle_, 0, Qt::AlignVCenter);
    layout->addWidget(scrollArea_, 0, Qt::AlignVCenter);
    // Unbounded until the page limits it: the rows show whole.
    setMaximumToolbarWidth(FloatingLayout::kToolbarMaxMaxWidth);
}

FloatingBoardToolbar::~FloatingBoardToolbar() {
    // The menu is a child; closing it here would call back into a half-destroyed toolbar.
    if (brushMenu_) {
        // Cuts the aboutToHide connection made in openBrushMenu. The QPointer is null once a
        // closed menu has been deleted, so only a menu that still exists gets here.
        brushMenu_->disconnect(this);
    }
}

// Registers the button under its tool in toolButtons_, which is how setInputs finds it to mark the
// current tool. Each tool may be added only once, as a second button would replace the first in
// the map.
ToolbarIconButton* FloatingBoardToolbar::addToolButton(QWidget* row, ToolKind tool,
                                                       const QString& key, const QString& label) {
    auto* button = new ToolbarIconButton(key, glyphForTool(tool), imageNameForToolbarKey(key));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setOperation([this, tool] { operations_.selectTool(tool); });
    addToRow(row, button);
    toolButtons_[tool] = button;
    return button;
}

// The pencil glyph is only a placeholder: callers set their own with setGlyph right after. No
// operation is set here either, so a button does nothing useful until its caller or setInputs
// supplies one.
ToolbarIconButton* FloatingBoardToolbar::addIconButton(QWidget* row, const QString& key,
                                                       const QString& label,
                                                       std::optional<std::string> imageName) {
    auto* button = new ToolbarIconButton(key, ToolbarGlyph::pencil, std::move(imageName));
    button->setToolTip(label);
    button->setAccessibleName(label);
    addToRow(row, button);
    return button;
}

QWidget* FloatingBoardToolbar::buildPrimaryRow() {
    QWidget* row = makeRow("board-toolbar-row-primary");
    addToolButton(row, ToolKind::pen, QStringLiteral("tool-pen"), QStringLiteral("Pen"));
    // The bar needs no pointer here, since it is a child of the highlighter button and is deleted
    // with it.
    new HighlighterBar(addToolButton(row, ToolKind::highlighter, QStringLiteral("tool-highlighter"),
                                     QStringLiteral("Highlighter")));
    addToolButton(row, ToolKind::line, QStringLiteral("tool-line"), QStringLiteral("Line"));
    addToolButton(row, ToolKind::arrow, QStringLiteral("tool-arrow"), QStringLiteral("Arrow"));
    addToolButton(row, ToolKind::rectangle, QStringLiteral("tool-rectangle"),
                  QStringLiteral("Rectangle"));
    addToolButton(row, ToolKind::ellipse, QStringLiteral("tool-ellipse"),
                  QStringLiteral("Ellipse"));
    addToolButton(row, ToolKind::text, QStringLiteral("tool-text"), QStringLiteral("Text"));
    addToolButton(row, ToolKind::numberedMarker, QStringLiteral("tool-numbered-marker"),
                  QStringLiteral("Numbered Marker"));
    // This is an action rather than a tool, so it stays out of toolButtons_ and setInputs never
    // marks it active.
    ToolbarIconButton* reset = addIconButton(row, QStringLiteral("numbered-marker-reset"),
                                             QStringLiteral("Reset Numbered Marker"), std::nullopt);
    reset->setGlyph(ToolbarGlyph::restart);
    reset->setOperation([this] { operations_.resetNumberedMarkerSequence(); });
    addToolButton(row, ToolKind::eraser, QStringLiteral("tool-eraser"), QStringLiteral("Eraser"));
    addToolButton(row, ToolKind::laser, QStringLiteral("tool-laser"), QStringLiteral("Laser"));
    addToolButton(row, ToolKind::fadingPen, QStringLiteral("tool-fading"),
                  QStringLiteral("Fading Ink"));

    auto* brushButton = new BrushMenuButton(nullptr);
    addToRow(row, brushButton);
    connect(brushButton, &QAbstractButton::clicked, this, [this] { openBrushMenu(); });
    brushMenuButton_ = brushButton;

    // The operation is left to setInputs, because it depends on whether a toggle is still pending.
    // Undo and redo below are left to it in the same way, as theirs depend on the session's
    // history.
    pointerButton_ = addIconButton(row, QStringLiteral("pointer-mode-toggle"),
                                   QStringLiteral("Pointer Mode"), "pointer");
    pointerButton_->setGlyph(ToolbarGlyph::pointerArrow);
    addToRow(row, new ToolbarVersionBadge);
    undoButton_ =
        addIconButton(row, QStringLiteral("board-undo"), QStringLiteral("Undo"), std::nullopt);
    undoButton_->setGlyph(ToolbarGlyph::undo);
    redoButton_ =
        addIconButton(row, QStringLiteral("board-redo"), QStringLiteral("Redo"), std::nullopt);
    redoButton_->setGlyph(ToolbarGlyph::redo);
    return row;
}

QWidget* FloatingBoardToolbar::buildSecondaryRow() {
    QWidget* row = makeRow("board-toolbar-row-secondary");
    for (const SwatchEntry& entry : kSwatches) {
        const QString key = QString::fromLatin1(entry.key);
        // The swatch gets the 32-bit form to paint with, while the callback captures the 64-bit
        // value by copy and hands that to selectColor.
        auto* swatch =
            new ToolbarColorSwatch(key, static_cast<QRgb>(entry.color),
                                   [this, color = entry.color] { operations_.selectColor(color); });
        // Drops the six characters of the prefix, so "color-red" shows "red".
        swatch->setToolTip(key.mid(QStringLiteral("color-").size()));
        addToRow(row, swatch);
        swatches_[entry.color] = swatch;
    }
    settingsButton_ = addIconButton(row, QStringLiteral("settings-toggle"),
                                    QStringLiteral("Settings"), "settings");
    settingsButton_->setGlyph(ToolbarGlyph::tune);
    settingsButton_->setOperation([this] { operations_.toggleSettingsPanel(); });
    ToolbarIconButton* clear = addIconButton(row, QStringLiteral("board-clear"),
                                             QStringLiteral("Clear Board"), std::nullopt);
    clear->setGlyph(ToolbarGlyph::sweep);
    clear->setOperation([this] { operations_.clearBoard(); });
    displayButton_ = addIconButton(row, QStringLiteral("display-panel-toggle"),
                                   QStringLiteral("Displays"), std::nullopt);
    displayButton_->setGlyph(ToolbarGlyph::displaySettings);
    displayButton_->setOperation([this] { operations_.toggleDisplayPanel(); });

    thickness_ =
        new ToolbarThicknessSlider([this](double value) { operations_.selectThickness(value); });
    addToRow(row, thickness_);

    for (const BackgroundEntry& entry : kBackgrounds) {
        const QString key = QString::fromLatin1(entry.key);
        // The key without its prefix serves as both tooltip and accessible name:
        // "background-whiteboard" becomes "whiteboard".
        ToolbarIconButton* button =
            addIconButton(row, key, key.mid(QStringLiteral("background-").size()), std::nullopt);
        button->setGlyph(entry.glyph);
        button->setOperation([this, mode = entry.mode] { operations_.selectBackground(mode); });
        backgroundButtons_[entry.mode] = button;
    }

    // The indicator and the empty slot after it take turns, and setInputs shows exactly one of
    // them. A hidden widget takes no room in the row's layout, so without the slot the hide and
    // exit buttons would jump left whenever the indicator went away.
    holdIndicator_ = new ToolbarMenuIcon(QStringLiteral("hold-indicator"), ToolbarGlyph::touch);
    holdIndicator_->setToolTip(QStringLiteral("Hold annotate"));
    holdIndicator_->setAccessibleName(QStringLiteral("Hold annotate active"));
    addToRow(row, holdIndicator_);
    holdIndicator_->hide();
    holdSlot_ = new QWidget;
    holdSlot_->setObjectName(QStringLiteral("hold-indicator-slot"));
    holdSlot_->setFixedSize(kToolbarButtonSize, kToolbarButtonSize);
    addToRow(row, holdSlot_);

    ToolbarIconButton* hideMenu = addIconButton(row, QStringLiteral("menu-visibility-toggle"),
                                                QStringLiteral("Hide Menu"), std::nullopt);
    hideMenu->setGlyph(ToolbarGlyph::visibilityOff);
    hideMenu->setOperation([this] { operations_.toggleMenuVisibility(); });
    ToolbarIconButton* exit =
        addIconButton(row, QStringLiteral("app-exit"), QStringLiteral("Exit"), "close");
    exit->setGlyph(ToolbarGlyph::power);
    exit->setOperation([this] { operations_.requestExit(); });
    return row;
}

// Both inputs.session and inputs.toolStyle must be non-null, as they are dereferenced without a
// check. The call may be repeated as often as needed, since each value is simply overwritten.
void FloatingBoardToolbar::setInputs(const FloatingBoardToolbarInputs& inputs) {
    const BoardSession& session = *inputs.session;
    // The mark depends on currentTool alone, not on the interaction mode, so a tool can be marked
    // at the same time as the pointer button.
    for (auto& [tool, button] : toolButtons_) {
        button->setActive(session.currentTool() == tool);
    }
    pointerButton_->setActive(session.interactionMode() == InteractionMode::pointer);
    pointerButton_->setGlyph(inputs.pointerModePending ? ToolbarGlyph::hourglass
                                                       : ToolbarGlyph::pointerArrow);
    // While a toggle is pending the button holds an empty function, so another press cannot ask
    // for a second toggle before the first is answered.
    pointerButton_->setOperation(inputs.pointerModePending ? std::function<void()>()
                                                           : std::function<void()>([this] {
                                                                 operations_.togglePointerMode();
                                                             }));
    // An empty function stands for "nothing to undo". Because it is chosen here, the button is
    // only as current as the last setInputs call, and every change of the history needs a new one.
    undoButton_->setOperation(session.canUndo()
                                  ? std::function<void()>([this] { operations_.undo(); })
                                  : std::function<void()>());
    redoButton_->setOperation(session.canRedo()
                                  ? std::function<void()>([this] { operations_.redo(); })
                                  : std::function<void()>());
    // Compares the whole value, alpha included. A colour outside the palette, or one of its
    // colours with a different alpha, leaves no swatch selected.
    const std::int64_t color = inputs.toolStyle->argbColor();
    for (auto& [value, swatch] : swatches_) {
        swatch->setSelected(value == color);
    }
    settingsButton_->setActive(inputs.settingsPanelOpen);
    displayButton_->setActive(inputs.displayPanelOpen);
    thickness_->setThickness(inputs.toolStyle->thickness());
    for (auto& [mode, button] : backgroundButtons_) {
        button->setActive(session.backgroundMode() == mode);
    }
    const bool holding = session.interactionMode() == InteractionMode::temporaryAnnotating;
    holdIndicator_->setVisible(holding);
    holdSlot_->setVisible(!holding);
    updateBrushMenuButton(inputs.brushPresets);
}

// Keeps a copy of the catalog for the next opening of the menu. A menu that is already open keeps
// the items it was built with.
void FloatingBoardToolbar::updateBrushMenuButton(const BrushPresetCatalog& catalog) {
    brushPresets_ = catalog;
    const std::optional<BrushPreset> selected = catalog.selectedPreset();
    // With no preset selected the name is left out and the label ends after the colon.
    const QString label = QStringLiteral("Brush Preset: ") +
                          QString::fromStdString(selected ? selected->name() : std::string());
    brushMenuButton_->setToolTip(label);
    brushMenuButton_->setAccessibleName(label);
    if (auto* icon =
            brushMenuButton_->findChild<QWidget*>(QStringLiteral("brush-preset-menu-button"))) {
        icon->setAccessibleName(label);
    }
}

// The limit is for the whole toolbar, and toolbarScrollWidth takes off the handle and padding. Its
// result is finite even for a NaN or infinite limit, so the cast to int, which drops any fraction,
// is well defined.
void FloatingBoardToolbar::setMaximumToolbarWidth(double maxWidth) {
    scrollArea_->setFixedWidth(static_cast<int>(FloatingLayout::toolbarScrollWidth(maxWidth)));
}

// Repeats the sum that the layout makes from its margins, spacing and two items, and must change
// with them. The height is 2 * 36 + 8 + 2 * 12 = 104, so the minimum of 60 does not take effect
// with these constants.
QSize FloatingBoardToolbar::sizeHint() const {
    const int height = 2 * kRowHeight + kRowGap + 2 * kPaddingY;
    return {scrollArea_->width() + handle_->width() + kItemGap + 2 * kPaddingX,
            std::max(height, kMinHeight)};
}

// The pointer alone is not enough: a closed menu is deleted later, from the event loop, and until
// then only isVisible tells that it is gone.
QMenu* FloatingBoardToolbar::openBrushPresetMenu() const {
    return brushMenu_ && brushMenu_->isVisible() ? brushMenu_.data() : nullptr;
}

// Closing emits aboutToHide, so this takes the same path as a click outside the menu:
// onBrushMenuHidden settles it after the frame.
void FloatingBoardToolbar::closeBrushPresetMenu() {
    if (QMenu* menu = openBrushPresetMenu()) {
        menu->close();
    }
}

void FloatingBoardToolbar::openBrushMenu() {
    if (openBrushPresetMenu() != nullptr) {
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(kBrushMenuName));
    // Each opening makes a new menu, so a closed one has to delete itself or they would pile up as
    // children of the toolbar.
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    menu->setStyleSheet(
        QStringLiteral("QMenu { background: #1F2433; color: #E6EAF2; border: 1px solid #3A4154;"
                       " padding: 6px 0px; }"
                       "QMenu::item { height: 48px; padding: 0px 24px 0px 16px; }"
                       "QMenu::item:selected { background: #5B8CFF; color: #FFFFFF; }"
                       "QMenu::item:checked { font-weight: bold; }"
                       "QMenu::indicator { width: 0px; }"));
    QAction* initial = nullptr;
    for (const BrushPreset& preset : brushPresets_.presets()) {
        QAction* action = menu->addAction(QString::fromStdString(preset.name()));
        action->setObjectName(QStringLiteral("brush-preset-") +
                              QString::fromStdString(preset.id()));
        action->setCheckable(true);
        // Only the first preset with the selected id is checked, even if an id occurs twice. If
        // none matches, initial stays null.
        if (initial == nullptr && preset.id() == brushPresets_.selectedPresetId()) {
            action->setChecked(true);
            initial = action;
        }
        // The id is captured by copy, so a later setInputs that replaces brushPresets_ cannot
        // change what an open menu's item selects.
        connect(action, &QAction::triggered, this,
                [this, id = preset.id()] { onBrushPresetChosen(id); });
    }
    new PopupMenuRegionReporter(*menu, *this, frames_,
                                [this](QRectF region) { operations_.setPopupMenuRegion(region); });
    connect(menu, &QMenu::aboutToHide, this, [this] { onBrushMenuHidden(); });
    brushMenu_ = menu;
    // Must be cleared before the menu shows; a value of true left from the previous menu would
    // make both the choice and the dismissal do nothing, and the capture would stay on.
    brushChoiceMade_ = false;
    operations_.activatePopupMenuCapture();
    const QPoint below = brushMenuButton_->mapToGlobal(QPoint(0, brushMenuButton_->height()));
    // Passing an action makes Qt place that item at the given point, so the selected preset
    // appears just below the button's lower left corner. With null, the top of the menu goes there
    // instead.
    menu->popup(below, initial);
}

void FloatingBoardToolbar::onBrushMenuHidden() {
    // A chosen item is triggered only after the menu has hidden, so a dismissal is known only
    // once that moment has passed.
    frames_.addPostFrameCallback([self = QPointer<FloatingBoardToolbar>(this)] {
        // The toolbar may be destroyed before the frame ends, hence the QPointer. If a choice was
        // made in the meantime, the flag is already true and the capture has been ended there.
        if (self && !self->brushChoiceMade_) {
            self->brushChoiceMade_ = true;
            self->operations_.deactivatePopupMenuCapture();
        }
    });
}

// The flag is set before any callback runs, so the post-frame callback queued when the menu hid
// sees the choice and does not end the capture again. A choice that arrives after a dismissal was
// settled is dropped.
void FloatingBoardToolbar::onBrushPresetChosen(const std::string& id) {
    if (brushChoiceMade_) {
        return;
    }
    brushChoiceMade_ = true;
    operations_.deactivatePopupMenuCapture();
    operations_.selectBrushPreset(id);
}

// The panel is drawn first and the child widgets paint over it; the window background is
// translucent, so what is not painted here stays see-through.
void FloatingBoardToolbar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintToolbarPanel(painter, QRectF(rect()));
}

}  // namespace corvane
