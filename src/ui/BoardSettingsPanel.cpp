/*
 * Builds the settings panel as one scrolling column of sections and keeps it in step with the
 * board. The constructor creates the sections once and connects them so that user edits go to the
 * board or its settings actions. State comes back through refresh, which reads the board and
 * writes into the widgets. As refresh runs often, it leaves unchanged styles and rows alone and
 * does not overwrite a title being typed. The session list and the shortcut editor are folded
 * sections; opening or closing one schedules a frame so that the panel can get a new height.
 */
#include "ui/BoardSettingsPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/SettingsPanelBoard.h"
#include "ui/faces/ToolbarButtonFace.h"

namespace corvane {

namespace {

// Colours are in Qt's alpha, red, green, blue order: kText is white at 0xE8, or 232 of 255, and
// kMuted is white at 0x66, or 102 of 255, which is 40 percent.
constexpr QRgb kPrimary = 0xFF5B8CFF;
constexpr QRgb kText = 0xE8FFFFFF;
constexpr QRgb kMuted = 0x66FFFFFF;
constexpr QRgb kError = 0xFFFF5B5B;

// The alpha comes first in the name, as Qt style sheets read eight-digit colours: kMuted becomes
// #66ffffff.
QString colorName(QRgb rgba) {
    return QColor::fromRgba(rgba).name(QColor::HexArgb);
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A status line that wraps between words and, where one word (a long path) is wider than the
// panel, inside it, so that no status can make the panel's content wider than the panel.
class StatusLine final : public QLabel {
  public:
    using QLabel::QLabel;

    // A zero minimum width lets the label become narrower than its longest word; the height still
    // comes from QLabel.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same layOut that paintEvent draws with, after taking off the margins, so
    // the height given to the label fits the lines drawn. A change to the wrapping has to stay in
    // layOut to keep the two alike.
    int heightForWidth(int width) const override {
        const QMargins margins = contentsMargins();
        QTextLayout layout;
        const int height = layOut(layout, width - margins.left() - margins.right());
        return height + margins.top() + margins.bottom();
    }

  protected:
    // Replaces QLabel's painting, which would not break inside a word. The pen takes the palette's
    // foreground role, so a colour set by style sheet still reaches the text.
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect room = contentsRect();
        QTextLayout layout;
        layOut(layout, room.width());
        layout.draw(&painter, room.topLeft());
    }

  private:
    // Lays the text out in lines `width` wide; returns their height.
    int layOut(QTextLayout& layout, int width) const {
        QTextOption option(alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // QTextLayout does not start a new line at a plain newline but at the Unicode line
        // separator, so newlines are exchanged for it.
        layout.setText(text().replace(QLatin1Char('\n'), QChar::LineSeparator));
        layout.setFont(font());
        layout.setTextOption(option);
        qreal height = 0.0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // At least 1, so a label whose margins leave no room, or less than none, still gives
            // each line a positive width.
            line.setLineWidth(std::max(width, 1));
            line.setPosition(QPointF(0.0, height));
            height += line.height();
        }
        layout.endLayout();
        // Rounded up, because dropping the fraction could clip the last line: 30.4 becomes 31.
        return static_cast<int>(std::ceil(height));
    }
};

// One saved session of the load list: its title over its path, each cut with an ellipsis to the
// row's width, so that a long title never widens the panel; the whole title is its tooltip.
class RecentSessionRow final : public QPushButton {
  public:
    RecentSessionRow(QString title, QString path, QWidget* parent)
        : QPushButton(parent), title_(std::move(title)), path_(std::move(path)) {
        setToolTip(title_);
        // Two lines for the height; cut to the width once the row is laid out.
        setText(title_ + QLatin1Char('\n') + path_);
    }

    // A width of zero leaves the choice of width to the column, while the height comes from the
    // two-line text. Since the hint does not depend on how wide the text is, changing the text in
    // resizeEvent does not ask for another width.
    QSize sizeHint() const override { return {0, QPushButton::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The room inside the button's border and padding as the style reports it; measuring with
        // the full width would let the text run past it.
        const int room =
            style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
        const QFontMetrics metrics = fontMetrics();
        // Cut from the full title and path kept in the row, not from the text shown, so a row that
        // grows again gets its words back.
        setText(metrics.elidedText(title_, Qt::ElideRight, room) + QLatin1Char('\n') +
                metrics.elidedText(path_, Qt::ElideRight, room));
    }

  private:
    QString title_;
    QString path_;
};

// Creates the label hidden, so a section shows no empty line until showStatus or an explicit show
// reveals it. The plain text format keeps markup characters in a path or message from being read
// as formatting.
QLabel* statusLabel(const QString& name, QWidget* parent) {
    auto* label = new StatusLine(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->hide();
    return label;
}

// The panel is refreshed on every page frame while it is open, and a style sheet set again,
// even the same one, polishes the label again; so it is set only when it changes.
void setTextColor(QLabel* label, QRgb rgba) {
    const QString style = QStringLiteral("color: %1;").arg(colorName(rgba));
    if (label->styleSheet() != style) {
        label->setStyleSheet(style);
    }
}

// Shows `text` in the error colour when it begins with one of `failures`, else muted; hidden
// without a text.
void showStatus(QLabel* label, const std::optional<std::string>& text,
                std::initializer_list<const char*> failures) {
    label->setVisible(text.has_value());
    if (!text) {
        return;
    }
    // Matches by prefix, so `Export failed` also covers a text with a reason after it; an empty
    // list matches nothing and leaves the text muted.
    const bool failed = std::any_of(failures.begin(), failures.end(),
                                    [&](const char* prefix) { return text->starts_with(prefix); });
    label->setText(q(*text));
    setTextColor(label, failed ? kError : kMuted);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #33FFFFFF;"));
    return line;
}

// Labels of the shortcut editor, in field order.
constexpr std::array<std::string_view, HotkeySettings::kFieldCount> kShortcutLabels = {
    "show/hide",  "menu show/hide", "pointer mode",  "pen",   "highlighter", "line",
    "rectangle",  "ellipse",        "eraser",        "laser", "fading ink",  "transparent board",
    "whiteboard", "blackboard",     "hold annotate", "undo",  "clear board",
};

// The enumerator's value is the index, so the table must follow the order of the fields; at()
// throws for a value outside it.
std::string_view shortcutLabel(HotkeySettings::Field field) {
    return kShortcutLabels.at(static_cast<std::size_t>(field));
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& part : parts) {
        // The separator goes in once something has been written: pen and line with a comma and a
        // space give `pen, line`, and no parts give an empty string.
        out += (out.empty() ? "" : separator) + part;
    }
    return out;
}

QString panelStyleSheet() {
    // All three colours are filled in by one arg call, and a marker that occurs several times,
    // such as %1, takes the same value in each place.
    return QStringLiteral(
               "QLabel, QCheckBox, QToolButton { color: %1; }"
               // The style's own box would draw the light text colour as a pale tick on white.
               "QCheckBox { spacing: 8px; padding: 2px 0; }"
               "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #66FFFFFF;"
               " border-radius: 4px; background: #14FFFFFF; }"
               "QCheckBox::indicator:checked { background: %2; border-color: %2; }"
               "QLineEdit { color: %1; background: #14FFFFFF; border: 1px solid #33FFFFFF;"
               " border-radius: 6px; padding: 4px 6px; }"
               "QLineEdit:focus { border: 1.4px solid %2; }"
               "QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
               " padding: 7px 10px; }"
               "QPushButton:disabled { background: #33FFFFFF; color: %3; }"
               "QToolButton { background: transparent; border: none; text-align: left; }"
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px; }"
               "QScrollBar::handle:vertical { background: #55FFFFFF; border-radius: 2px;"
               " min-height: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(colorName(kText), colorName(kPrimary), colorName(kMuted));
}

}  // namespace

// Leaves 96 pixels of maxHeight to the rest, but gives the list at least 48 and at most
// kShortcutListMaxHeight, and in no case more than maxHeight itself. For 100, 100 - 96 = 4 is
// raised to 48; for 30, the 48 is cut back to 30. std::clamp needs kShortcutListMaxHeight to be 48
// or more.
int BoardSettingsPanel::shortcutListHeight(int maxHeight) {
    return std::min(maxHeight, std::clamp(maxHeight - 96, 48, kShortcutListMaxHeight));
}

// Only a duplicate gets the first wording; any other kind is described as an OS reserved
// candidate, so a new kind would need its own branch here.
std::string BoardSettingsPanel::shortcutConflictText(const HotkeyConflict& conflict,
                                                     HotkeyPlatform platform) {
    const std::string binding = conflict.binding.format(platform);
    if (conflict.kind == HotkeyConflictKind::duplicate) {
        return "duplicate shortcut: " + joined(conflict.actionIds, ", ") + " use " + binding;
    }
    return "OS reserved candidate: " + joined(conflict.actionIds, ", ") + " uses " + binding;
}

// Walks the fields rather than the refused list, so names come out in field order and an action
// listed twice does not repeat a name. An action that no field serves adds nothing.
std::string BoardSettingsPanel::refusedShortcutsText(const std::vector<HotkeyAction>& refused,
                                                     const std::optional<HotkeySettings>& attempted,
                                                     HotkeyPlatform platform) {
    std::vector<std::string> names;
    for (const HotkeySettings::Field field : HotkeySettings::fields()) {
        const bool wasRefused =
            std::any_of(refused.begin(), refused.end(), [field](HotkeyAction action) {
                return hotkeyActionName(action) == HotkeySettings::servedActionName(field);
            });
        if (wasRefused) {
            names.emplace_back(shortcutLabel(field));
            // The binding named is the one the save asked for, in brackets after the label;
            // without an attempt the label stands alone.
            if (attempted) {
                names.back() += " (" + attempted->binding(field).format(platform) + ")";
            }
        }
    }
    // An empty answer tells shortcutFailureText to add nothing after its own sentence.
    if (names.empty()) {
        return {};
    }
    if (names.size() == HotkeySettings::kFieldCount) {
        return "None of the shortcuts could be registered.";
    }
    return (names.size() == 1 ? "The shortcut for " : "The shortcuts for ") + joined(names, ", ") +
           " could not be registered.";
}

// Each text here begins with `shortcut`; refreshShortcuts passes that prefix to showStatus, which
// then colours the line as an error. A text that began otherwise would be shown muted.
std::string BoardSettingsPanel::shortcutParseErrorText(HotkeyParseError error) {
    switch (error) {
        case HotkeyParseError::empty:
            return "shortcut is empty";
        case HotkeyParseError::missingKey:
            return "shortcut needs a key";
        case HotkeyParseError::multipleKeys:
            return "shortcut has multiple keys";
        case HotkeyParseError::invalidKeyCode:
            return "shortcut key is unsupported";
    }
    return "shortcut is invalid";
}

BoardSettingsPanel::BoardSettingsPanel(SettingsPanelBoard& board, toolkit::Executor& executor,
                                       QWidget* parent)
    : QWidget(parent), board_(board), executor_(executor) {
    setStyleSheet(panelStyleSheet());
    // Must run before the sections: it creates column_ and the content widget they add to. The
    // order of the calls below is the order on screen.
    QWidget* content = addScrollingColumn();
    addDrawingDefaults(content);
    addAnnotationEditor(content);
    addSwitches();
    addSessionSection(content);
    addExportSection(content);
    addShortcutEditor(content);
    column_->addStretch(1);
}

// A scroll view over the column that holds every section.
QWidget* BoardSettingsPanel::addScrollingColumn() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("settings-panel-scroll-view"));
    // Lets the content follow the viewport's width, which is what makes status lines wrap and
    // session titles shorten.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Without a horizontal bar, content wider than the viewport could not be reached, so long
    // texts such as status lines and session rows ask for no width of their own.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Kept on so that the content's width does not change when a section opens and the column
    // outgrows the viewport.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                       " { background: transparent; }"));
    outer->addWidget(scroll_);
    auto* content = new QWidget(scroll_);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(16, 14, 16, 14);
    column_->setSpacing(0);
    scroll_->setWidget(content);
    return content;
}

// The heading, its save button and the drawing defaults.
void BoardSettingsPanel::addDrawingDefaults(QWidget* content) {
    auto* heading = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("Settings"), content);
    QFont headingFont = title->font();
    headingFont.setPixelSize(16);
    headingFont.setBold(true);
    title->setFont(headingFont);
    heading->addWidget(title, 1);
    defaultsSave_ = new QPushButton(content);
    defaultsSave_->setObjectName(QStringLiteral("drawing-defaults-save"));
    connect(defaultsSave_, &QPushButton::clicked, this,
            [this] { board_.settingsActions().saveDrawingDefaults(); });
    heading->addWidget(defaultsSave_);
    column_->addLayout(heading);
    defaultsStatus_ = statusLabel(QStringLiteral("drawing-defaults-status"), content);
    column_->addWidget(defaultsStatus_);
    column_->addSpacing(10);
    // refresh finds the value labels in rows_ under these same names, so a name changed here must
    // be changed there too.
    for (const char* name : {"tool", "background", "thickness", "brush"}) {
        auto* row = new QHBoxLayout();
        auto* label = new QLabel(QString::fromLatin1(name), content);
        label->setFixedWidth(92);
        QFont font = label->font();
        font.setPixelSize(13);
        label->setFont(font);
        auto* value = new QLabel(content);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Takes the room the row has rather than widening the panel for a long name.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        font.setWeight(QFont::DemiBold);
        value->setFont(font);
        row->addWidget(label);
        row->addWidget(value, 1);
        column_->addLayout(row);
        column_->addSpacing(6);
        rows_[name] = value;
    }
}

// The editor of the newest text annotation.
void BoardSettingsPanel::addAnnotationEditor(QWidget* content) {
    annotationBox_ = new QWidget(content);
    auto* annotationLayout = new QVBoxLayout(annotationBox_);
    annotationLayout->setContentsMargins(0, 8, 0, 0);
    annotationField_ = addTextField(annotationLayout, QStringLiteral("text annotation"),
                                    QStringLiteral("text-annotation-editor"),
                                    QStringLiteral("settings-focus-annotation"));
    // textEdited is sent for typing but not for setText, so refreshAnnotation can fill the field
    // without its text coming back as an edit.
    connect(annotationField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        board_.updateTextAnnotation(annotationId_, text.toStdString());
    });
    column_->addWidget(annotationBox_);
}

// The presentation effects and the recording sources.
void BoardSettingsPanel::addSwitches() {
    column_->addSpacing(10);
    // addSwitch reacts to every toggle, including one made by setChecked, so refresh has to block
    // the signals of these boxes while it copies the state in.
    halo_ = addSwitch(column_, QStringLiteral("cursor halo"),
                      QStringLiteral("presentation-cursor-halo-toggle"),
                      [this](bool on) { board_.setCursorHaloEnabled(on); });
    spotlight_ = addSwitch(column_, QStringLiteral("spotlight"),
                           QStringLiteral("presentation-spotlight-toggle"),
                           [this](bool on) { board_.setSpotlightEnabled(on); });
    clickHighlight_ = addSwitch(column_, QStringLiteral("click highlight"),
                                QStringLiteral("presentation-click-highlight-toggle"),
                                [this](bool on) { board_.setClickHighlightEnabled(on); });
    column_->addSpacing(10);
    systemAudio_ = addSwitch(
        column_, QStringLiteral("system audio"), QStringLiteral("record-system-audio-toggle"),
        [this](bool on) { board_.settingsActions().setRecordSystemAudio(on); });
    microphone_ =
        addSwitch(column_, QStringLiteral("microphone"), QStringLiteral("record-microphone-toggle"),
                  [this](bool on) { board_.settingsActions().setRecordMicrophone(on); });
}

// The session title, saving and the list of recent sessions.
void BoardSettingsPanel::addSessionSection(QWidget* content) {
    column_->addWidget(divider(content));
    title_ =
        addTextField(column_, QStringLiteral("session title"),
                     QStringLiteral("board-session-title"), QStringLiteral("settings-focus-title"));
    // Remembers the title last seen from the coordinator. refresh compares against this, not
    // against the field, to tell a new title from one the user typed.
    lastTitle_ = board_.sessionFiles().title();
    title_->setText(q(lastTitle_));
    // Enter in the field and the button below save alike, both with the title as it stands in the
    // field at that moment.
    connect(title_, &QLineEdit::returnPressed, this,
            [this] { board_.saveCurrentSession(title_->text().toStdString()); });
    column_->addSpacing(8);
    sessionSave_ = new QPushButton(content);
    sessionSave_->setObjectName(QStringLiteral("board-session-save-button"));
    connect(sessionSave_, &QPushButton::clicked, this,
            [this] { board_.saveCurrentSession(title_->text().toStdString()); });
    column_->addWidget(sessionSave_);
    sessionStatus_ = statusLabel(QStringLiteral("board-session-status"), content);
    column_->addWidget(sessionStatus_);
    sessionList_ = new QToolButton(content);
    sessionList_->setObjectName(QStringLiteral("session-file-list"));
    sessionList_->setCheckable(true);
    // The page gives the panel its height: opening or closing a section asks it for a new one.
    connect(sessionList_, &QToolButton::toggled, this, [this](bool) {
        // The rows are brought up to date at once, so the frame requested next can already count
        // their height.
        refreshRecentSessions();
        board_.frames().scheduleFrame();
    });
    column_->addWidget(sessionList_);
    recentBox_ = new QWidget(content);
    recentRows_ = new QVBoxLayout(recentBox_);
    recentRows_->setContentsMargins(0, 0, 0, 0);
    recentBox_->hide();
    column_->addWidget(recentBox_);
}

// The export path and the export button.
void BoardSettingsPanel::addExportSection(QWidget* content) {
    column_->addWidget(divider(content));
    exportPath_ = addTextField(column_, QStringLiteral("export path"),
                               QStringLiteral("board-export-target-path"),
                               QStringLiteral("settings-focus-export"));
    // Filled before the connection is made: textChanged also fires for setText, so the other order
    // would send the board its own path back.
    exportPath_->setText(q(board_.boardExport().targetPath()));
    connect(exportPath_, &QLineEdit::textChanged, this,
            [this](const QString& text) { board_.setExportTargetPath(text.toStdString()); });
    column_->addSpacing(8);
    exportButton_ = new QPushButton(content);
    exportButton_->setObjectName(QStringLiteral("board-export-button"));
    connect(exportButton_, &QPushButton::clicked, this, [this] { board_.exportCurrentBoard(); });
    column_->addWidget(exportButton_);
    exportStatus_ = statusLabel(QStringLiteral("board-export-status"), content);
    column_->addWidget(exportStatus_);
}

// The shortcut editor, folded until its button opens it.
void BoardSettingsPanel::addShortcutEditor(QWidget* content) {
    column_->addWidget(divider(content));
    shortcutToggle_ = new QToolButton(content);
    shortcutToggle_->setObjectName(QStringLiteral("shortcut-editor"));
    shortcutToggle_->setText(QStringLiteral("shortcuts"));
    shortcutToggle_->setCheckable(true);
    column_->addWidget(shortcutToggle_);
    shortcutBox_ = new QWidget(content);
    auto* shortcutLayout = new QVBoxLayout(shortcutBox_);
    shortcutLayout->setContentsMargins(0, 0, 0, 0);
    shortcutScroll_ = new QScrollArea(shortcutBox_);
    shortcutScroll_->setObjectName(QStringLiteral("shortcut-editor-scroll-frame"));
    shortcutScroll_->setWidgetResizable(true);
    shortcutScroll_->setFrameShape(QFrame::NoFrame);
    shortcutScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* list = new QWidget(shortcutScroll_);
    list->setObjectName(QStringLiteral("shortcut-editor-scroll-view"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 10, 6, 0);
    // Taken before the first refresh, so that a refresh with no save in between sees no new
    // revision and leaves the draft texts put in below.
    shortcutRevision_ = board_.settingsActions().state().shortcutEditorRevision;
    for (const HotkeySettings::Field fieldId : HotkeySettings::fields()) {
        const std::string actionId(HotkeySettings::actionId(fieldId));
        ShortcutField shortcut{.actionId = actionId};
        shortcut.field =
            addTextField(listLayout, q(std::string(shortcutLabel(fieldId))),
                         q("shortcut-editor-" + actionId), q("settings-focus-" + actionId));
        // Text typed earlier but not yet saved is restored from the drafts, even if it did not
        // parse; other fields show the current binding formatted for the platform.
        const auto draft = board_.settingsActions().state().shortcutDrafts.find(actionId);
        shortcut.field->setText(
            draft != board_.settingsActions().state().shortcutDrafts.end()
                ? q(draft->second)
                : q(board_.settingsActions().shownHotkeys().binding(fieldId).format(
                      board_.settingsActions().hotkeyPlatform())));
        // Only typing reaches the parser; the text that refreshShortcuts puts in after a save does
        // not.
        connect(shortcut.field, &QLineEdit::textEdited, this, [this, actionId](const QString& t) {
            board_.settingsActions().updateShortcutBinding(actionId, t.toStdString());
        });
        shortcut.helper = statusLabel(q("shortcut-helper-" + actionId), list);
        shortcut.error = statusLabel(q("shortcut-error-" + actionId), list);
        listLayout->addWidget(shortcut.helper);
        listLayout->addWidget(shortcut.error);
        listLayout->addSpacing(8);
        // Stored in the order of HotkeySettings::fields(), on which refreshShortcuts relies when
        // it pairs a field with its binding by index.
        shortcutFields_.push_back(shortcut);
    }
    shortcutScroll_->setWidget(list);
    shortcutLayout->addWidget(shortcutScroll_);
    shortcutSave_ = new QPushButton(shortcutBox_);
    shortcutSave_->setObjectName(QStringLiteral("shortcut-save"));
    connect(shortcutSave_, &QPushButton::clicked, this,
            [this] { board_.settingsActions().saveShortcuts(); });
    shortcutLayout->addWidget(shortcutSave_);
    shortcutStatus_ = statusLabel(QStringLiteral("shortcut-status"), shortcutBox_);
    shortcutLayout->addWidget(shortcutStatus_);
    conflictRows_ = new QVBoxLayout();
    shortcutLayout->addLayout(conflictRows_);
    shortcutBox_->hide();
    column_->addWidget(shortcutBox_);
    connect(shortcutToggle_, &QToolButton::toggled, this, [this](bool open) {
        shortcutBox_->setVisible(open);
        board_.frames().scheduleFrame();
        if (open) {
            // The callback runs with budgets from 8 down to 0, which makes up to nine scrolls to
            // the end while the opened section takes its height.
            keepShortcutEditorInView(8);
        }
    });
}

QLineEdit* BoardSettingsPanel::addTextField(QVBoxLayout* layout, const QString& label,
                                            const QString& name, const QString& focusName) {
    // The layout must already be installed on a widget, because the caption and the field take
    // that widget as their parent.
    auto* caption = new QLabel(label, layout->parentWidget());
    QFont font = caption->font();
    font.setPixelSize(12);
    caption->setFont(font);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(kMuted)));
    layout->addWidget(caption);
    auto* field = new QLineEdit(layout->parentWidget());
    field->setObjectName(name);
    layout->addWidget(field);
    // Both callbacks capture the panel, so this object must not call them once the panel is gone.
    auto* focus = new SettingsTextInputFocus(
        *field, executor_, [this] { return board_.requestTextInputFocus(); },
        [this](const std::string& text) { board_.showTransientMessage(text); });
    focus->setObjectName(focusName);
    return field;
}

QCheckBox* BoardSettingsPanel::addSwitch(QVBoxLayout* layout, const QString& label,
                                         const QString& name, std::function<void(bool)> changed) {
    auto* box = new QCheckBox(label, layout->parentWidget());
    box->setObjectName(name);
    connect(box, &QCheckBox::toggled, this, [changed = std::move(changed)](bool on) {
        // An empty function is allowed here; calling it without this test would throw
        // std::bad_function_call.
        if (changed) {
            changed(on);
        }
    });
    layout->addWidget(box);
    return box;
}

// Copies the board's state into the widgets, one section after another. A session must be present,
// since it is dereferenced at once. maxHeight limits both the shortcut list and the panel itself.
void BoardSettingsPanel::refresh(int maxHeight) {
    const BoardSession& session = *board_.session();
    // Disabled while its save runs, matching saveDrawingDefaults, which ignores a call made
    // meanwhile.
    defaultsSave_->setEnabled(!board_.settingsActions().state().savingDrawingDefaults);
    defaultsSave_->setText(board_.settingsActions().state().savingDrawingDefaults
                               ? QStringLiteral("\u231B")
                               : QStringLiteral("save"));
    defaultsSave_->setToolTip(
        board_.settingsActions().state().savingDrawingDefaults
            ? QStringLiteral("Saving drawing defaults\u2026")
            : QStringLiteral("Save current drawing settings and display for next time"));
    showStatus(defaultsStatus_, board_.settingsActions().state().drawingDefaultsStatus, {});
    rows_["tool"]->setText(q(std::string(toolKindName(session.currentTool()))));
    rows_["background"]->setText(q(std::string(boardBackgroundModeName(session.backgroundMode()))));
    const double thickness = board_.toolStyle()->thickness();
    // Shown without decimals, so 4.6 reads 5; a width that is not finite reads as a dash.
    rows_["thickness"]->setText(std::isfinite(thickness) ? QString::number(thickness, 'f', 0)
                                                         : QStringLiteral("-"));
    const auto preset = board_.brushPresets().selectedPreset();
    rows_["brush"]->setText(preset ? q(preset->name()) : QString());
    refreshAnnotation();

    const PresentationEffectSettings& effects = board_.effects().effectState()->settings();
    for (const auto& [box, on] :
         {std::pair{halo_, effects.cursorHaloEnabled()},
          std::pair{spotlight_, effects.spotlightEnabled()},
          std::pair{clickHighlight_, effects.clickHighlightEnabled()},
          std::pair{systemAudio_, board_.settingsActions().state().recordSystemAudio},
          std::pair{microphone_, board_.settingsActions().state().recordMicrophone}}) {
        // setChecked would send toggled when the value differs and so call the board's setters
        // with what was just read; the blocker holds that back until the end of the loop step.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }

    const SessionFileCoordinator& files = board_.sessionFiles();
    // A new title from the coordinator, unless the presenter is typing one.
    if (files.title() != lastTitle_) {
        // Noted even when the field has focus and keeps its text, so a title skipped now is not
        // put in later over what was typed.
        lastTitle_ = files.title();
        if (!title_->hasFocus() && title_->text() != q(lastTitle_)) {
            title_->setText(q(lastTitle_));
        }
    }
    sessionSave_->setEnabled(!files.saving());
    sessionSave_->setText(files.saving() ? QStringLiteral("saving")
                                         : QStringLiteral("save session"));
    // Both prefixes mark a failure, since saving and loading report through the same status.
    showStatus(sessionStatus_, files.status(), {"Save failed", "Load failed"});
    sessionList_->setText(files.loading() ? QStringLiteral("loading sessions")
                                          : QStringLiteral("load session"));
    refreshRecentSessions();

    const BoardExportCoordinator& exporter = board_.boardExport();
    exportButton_->setEnabled(!exporter.exporting());
    exportButton_->setText(exporter.exporting() ? QStringLiteral("exporting")
                                                : QStringLiteral("export png"));
    showStatus(exportStatus_, exporter.status(), {"Export failed"});

    shortcutScroll_->setFixedHeight(shortcutListHeight(maxHeight));
    refreshShortcuts();
    // At least 1, also when the room handed in is zero or negative.
    setMaximumHeight(std::max(maxHeight, 1));
}

void BoardSettingsPanel::refreshAnnotation() {
    const auto annotation = board_.latestTextAnnotation();
    annotationBox_->setVisible(annotation != nullptr);
    if (!annotation) {
        annotationId_.clear();
        return;
    }
    // The field follows the annotation (typed in place, undone) unless it is being typed in.
    if (annotation->id() != annotationId_ ||
        (!annotationField_->hasFocus() && annotationField_->text() != q(annotation->text()))) {
        // The edit handler sends annotationId_ with the typed text, so id and text change
        // together; a stale id would send typing to the previous annotation. A different
        // annotation replaces the text even while the field has focus.
        annotationId_ = annotation->id();
        annotationField_->setText(q(annotation->text()));
    }
}

void BoardSettingsPanel::refreshRecentSessions() {
    const bool expanded = sessionList_->isChecked();
    recentBox_->setVisible(expanded);
    // Folded rows are left as they are; opening the list brings them up to date.
    if (!expanded) {
        return;
    }
    const auto& entries = board_.sessionFiles().recent().entries();
    std::vector<std::string> ids;
    for (const RecentSessionEntry& entry : entries) {
        // The newline keeps id and path apart, so id `a` with path `bc` differs from id `ab` with
        // path `c`.
        ids.push_back(entry.id() + "\n" + entry.path());
    }
    // On the first opening without sessions both lists are empty and equal; the count test still
    // lets the `no saved sessions` label be made.
    if (ids == shownRecent_ && recentRows_->count() > 0) {
        return;
    }
    shownRecent_ = ids;
    // takeAt hands over the layout item, and deleting that item does not delete its widget, so
    // both are deleted here, the widget first.
    while (QLayoutItem* item = recentRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (entries.empty()) {
        auto* none = new QLabel(QStringLiteral("no saved sessions"), recentBox_);
        none->setObjectName(QStringLiteral("recent-sessions-empty"));
        QFont font = none->font();
        font.setPixelSize(12);
        none->setFont(font);
        none->setContentsMargins(0, 0, 0, 8);
        recentRows_->addWidget(none);
        return;
    }
    for (const RecentSessionEntry& entry : entries) {
        auto* row = new RecentSessionRow(q(entry.title()), q(entry.path()), recentBox_);
        row->setObjectName(q("recent-session-" + entry.id()));
        row->setStyleSheet(QStringLiteral("text-align: left; background: #14FFFFFF;"));
        // The path is copied into the handler, because the entry may be gone by the time the row
        // is clicked.
        connect(row, &QPushButton::clicked, this,
                [this, path = entry.path()] { board_.loadSessionFromPath(path); });
        recentRows_->addWidget(row);
    }
}

void BoardSettingsPanel::refreshShortcuts() {
    // Compared before the next statement brings the panel's number up to date; the other way
    // round, no change would ever be seen.
    const bool resetTexts =
        board_.settingsActions().state().shortcutEditorRevision != shortcutRevision_;
    shortcutRevision_ = board_.settingsActions().state().shortcutEditorRevision;
    const HotkeySettings& shown = board_.settingsActions().shownHotkeys();
    const HotkeySettings& saved = board_.settingsActions().state().savedHotkeys;
    const HotkeyPlatform platform = board_.settingsActions().hotkeyPlatform();
    const QString applied = board_.settingsActions().state().shortcutsConfirmed
                                ? QStringLiteral("Applied: ")
                                : QStringLiteral("Configured: ");
    const auto fields = HotkeySettings::fields();
    for (std::size_t i = 0; i < shortcutFields_.size(); ++i) {
        const ShortcutField& shortcut = shortcutFields_[i];
        // Locked during a save, matching updateShortcutBinding, which ignores edits made then.
        shortcut.field->setEnabled(!board_.settingsActions().state().savingShortcuts);
        // The revision rises only after a successful save; at other times the typed text stays in
        // the field, even when it does not parse.
        if (resetTexts) {
            shortcut.field->setText(q(shown.binding(fields[i]).format(platform)));
        }
        // The helper gives the saved binding, while the field may hold a draft, so the two can be
        // compared during an edit.
        shortcut.helper->setText(applied + q(saved.binding(fields[i]).format(platform)));
        setTextColor(shortcut.helper, kMuted);
        // statusLabel creates the helper hidden and its text does not go through showStatus, so it
        // has to be shown here.
        shortcut.helper->show();
        const auto error =
            board_.settingsActions().state().shortcutParseErrors.find(shortcut.actionId);
        showStatus(shortcut.error,
                   error == board_.settingsActions().state().shortcutParseErrors.end()
                       ? std::nullopt
                       : std::optional(shortcutParseErrorText(error->second)),
                   {"shortcut"});
    }
    shortcutSave_->setText(board_.settingsActions().state().savingShortcuts
                               ? QStringLiteral("Saving shortcuts\u2026")
                               : QStringLiteral("Save shortcuts"));
    shortcutSave_->setEnabled(board_.settingsActions().canSaveShortcuts());
    showStatus(shortcutStatus_, board_.settingsActions().state().shortcutStatus, {});

    // The rows are made again only when the conflicts are new, so a frame that changes nothing
    // keeps the same labels.
    const HotkeyConflictResult conflicts = board_.settingsActions().shownConflicts();
    if (conflicts.conflicts() == shownConflicts_) {
        return;
    }
    shownConflicts_ = conflicts.conflicts();
    while (QLayoutItem* item = conflictRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const HotkeyConflict& conflict : shownConflicts_) {
        const bool duplicate = conflict.kind == HotkeyConflictKind::duplicate;
        auto* notice = new StatusLine(q(shortcutConflictText(conflict, platform)), shortcutBox_);
        notice->setObjectName(q("shortcut-conflict-" +
                                std::string(hotkeyConflictKindName(conflict.kind)) + "-" +
                                joined(conflict.actionIds, "-")));
        notice->setWordWrap(true);
        QFont font = notice->font();
        font.setPixelSize(12);
        font.setWeight(duplicate ? QFont::Bold : QFont::Medium);
        notice->setFont(font);
        notice->setStyleSheet(
            QStringLiteral("color: %1;").arg(colorName(duplicate ? kError : kMuted)));
        notice->setContentsMargins(0, 0, 0, 8);
        conflictRows_->addWidget(notice);
    }
}

// Scrolls to the end after a frame and arranges the same again with one less in the budget, until
// the budget reaches 0. The end is read anew each time, because the scroll range grows as the
// opened editor is laid out.
void BoardSettingsPanel::keepShortcutEditorInView(int budget) {
    // The row grows over a few frames; the panel follows it to its end.
    board_.frames().addPostFrameCallback([self = QPointer<BoardSettingsPanel>(this), budget] {
        // The guarded pointer is null if the panel was destroyed before the callback ran; a hidden
        // panel also ends the chain.
        if (self.isNull() || !self->isVisible()) {
            return;
        }
        QScrollBar* bar = self->scroll_->verticalScrollBar();
        bar->setValue(bar->maximum());
        if (budget > 0) {
            self->keepShortcutEditorInView(budget - 1);
        }
    });
}

// Asks the content inside the scroll area directly, since a QScrollArea's own hint is capped and
// would not follow a tall column.
QSize BoardSettingsPanel::sizeHint() const {
    // As tall as the content; the page holds it to the room under the toolbar.
    return {QWidget::sizeHint().width(), scroll_->widget()->sizeHint().height() + 2};
}

// The scroll area and its content are transparent, so the background drawn here shows behind the
// sections.
void BoardSettingsPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintToolbarPanel(painter, QRectF(rect()));
}

}  // namespace corvane
