#include <cstdlib>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "ui/BoardSettingsPanel.h"
#include "ui/BoardShellPageFixture.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;

class BoardSettingsPanelTest : public BoardShellPageFixture {
  protected:
    void SetUp() override {
        fake_.bootstrap->initialSettings.hotkeysRegistered = true;
        startPage();
        page_->toggleSettingsPanel();
        settle();
        ASSERT_NE(panel(), nullptr);
    }
    BoardSettingsPanel* panel() const {
        return page_->findChild<BoardSettingsPanel*>(QStringLiteral("settings-panel"));
    }
    // Widgets added to a shown layout are shown and laid out by posted events, one level of the
    // widget tree per round, as the event loop runs them.
    void layOut() {
        for (int round = 0; round < 8; ++round) {
            QCoreApplication::sendPostedEvents();
            settle();
        }
    }
    template <typename T>
    T* find(const QString& name) const {
        T* found = panel()->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
};

TEST_F(BoardSettingsPanelTest, ADuplicateShortcutShowsItsNoticeAndDisablesSaving) {
    auto* highlighter = find<QLineEdit>(QStringLiteral("shortcut-editor-highlighter"));
    auto* helper = find<QLabel>(QStringLiteral("shortcut-helper-boardToggle"));
    EXPECT_EQ(helper->text(), QStringLiteral("Applied: Ctrl+H"));
    EXPECT_EQ(highlighter->text(), QStringLiteral("Ctrl+2"));
    EXPECT_TRUE(highlighter->isReadOnly()) << "until the host grants focus";
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("shortcut-save"))->isEnabled());

    page_->updateShortcutBinding("highlighter", "Control+1");
    settle();
    auto* notice = find<QLabel>(QStringLiteral("shortcut-conflict-duplicate-pen-highlighter"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("duplicate shortcut: pen, highlighter use Ctrl+1"));
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("shortcut-save"))->isEnabled());
    EXPECT_EQ(find<QLabel>(QStringLiteral("shortcut-helper-highlighter"))->text(),
              QStringLiteral("Applied: Ctrl+2"))
        << "the saved binding while a draft is unsaved";

    page_->updateShortcutBinding("pen", "Control+");
    settle();
    EXPECT_EQ(find<QLabel>(QStringLiteral("shortcut-error-pen"))->text(),
              QStringLiteral("shortcut needs a key"));
    page_->updateShortcutBinding("pen", "hello");
    settle();
    EXPECT_EQ(find<QLabel>(QStringLiteral("shortcut-error-pen"))->text(),
              QStringLiteral("shortcut key is unsupported"));
}

// The editor shows, and flags as reserved, what the platform it is given calls them; what it
// hands on to be saved does not depend on it.
TEST_F(BoardSettingsPanelTest, TheEditorSpeaksThePlatformItIsGiven) {
    struct Case {
        HotkeyPlatform platform;
        const char* applied;
        const char* undo;
        const char* reserved;  // typed for undo: flagged, saving still allowed
        const char* notice;
        const char* notReserved;  // reserved only elsewhere
        HotkeyBinding notReservedBinding;
    };
    const Case cases[] = {
        {HotkeyPlatform::linux, "Applied: Ctrl+H", "Ctrl+Z", "Alt+F4",
         "OS reserved candidate: undo uses Alt+F4", "Super+Q",
         HotkeyBinding("Q", {HotkeyModifier::meta})},
        {HotkeyPlatform::macos, "Applied: Control+H", "Control+Z", "Cmd+Q",
         "OS reserved candidate: undo uses Command+Q", "Alt+F4",
         HotkeyBinding("F4", {HotkeyModifier::alt})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applied);
        fake_.bootstrap->hotkeyPlatform = c.platform;
        startPage();
        page_->toggleSettingsPanel();
        settle();
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(find<QLabel>(QStringLiteral("shortcut-helper-boardToggle"))->text(),
                  QString::fromLatin1(c.applied));
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("shortcut-editor-undo"))->text(),
                  QString::fromLatin1(c.undo));

        page_->updateShortcutBinding("undo", c.reserved);
        settle();
        auto* notice = find<QLabel>(QStringLiteral("shortcut-conflict-osReservedCandidate-undo"));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->text(), QString::fromLatin1(c.notice));
        EXPECT_TRUE(find<QPushButton>(QStringLiteral("shortcut-save"))->isEnabled());

        page_->updateShortcutBinding("undo", c.notReserved);
        settle();
        EXPECT_TRUE(
            panel()->findChildren<QLabel*>(QRegularExpression("^shortcut-conflict-")).empty());
        page_->saveShortcutSettings();
        ASSERT_FALSE(fake_.savedHotkeys.empty());
        EXPECT_EQ(fake_.savedHotkeys.back().undo().toTarnJsonMap(),
                  c.notReservedBinding.toTarnJsonMap());
    }
}

// Typed key by key, a shortcut passes through texts that are other actions' shortcuts, or no
// shortcut at all: each notice describes the fields as they read now. A field whose text is no
// usable shortcut takes part in no conflict until it is one again.
TEST_F(BoardSettingsPanelTest, NoticesDescribeTheShortcutsAsTheyAreTyped) {
    struct Step {
        const char* typed;    // into the pen's field
        const char* error;    // under it, or none
        const char* notices;  // the names of the conflict rows, joined by spaces
        bool canSave;
    };
    const Step steps[] = {
        {"Control+", "shortcut needs a key", "", false},
        {"Control+T", nullptr, "shortcut-conflict-duplicate-pen-transparentBoard", false},
        {"Control+Ta", "shortcut key is unsupported", "", false},
        {"Control+Tab", "shortcut key is unsupported", "", false},
        {"Control+T", nullptr, "shortcut-conflict-duplicate-pen-transparentBoard", false},
        {"Alt+F4", nullptr, "shortcut-conflict-osReservedCandidate-pen", true},
        {"Alt+F4+x", "shortcut has multiple keys", "", false},
        {"Control+2", nullptr, "shortcut-conflict-duplicate-pen-highlighter", false},
        {"Control+", "shortcut needs a key", "", false},
        {"Control+1", nullptr, "", true},
    };
    find<QToolButton>(QStringLiteral("shortcut-editor"))->setChecked(true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        page_->updateShortcutBinding("pen", step.typed);
        settle();
        auto* error = find<QLabel>(QStringLiteral("shortcut-error-pen"));
        EXPECT_EQ(error->isVisibleTo(panel()), step.error != nullptr);
        if (step.error) {
            EXPECT_EQ(error->text(), QString::fromLatin1(step.error));
        }
        QStringList notices;
        for (const QLabel* notice :
             panel()->findChildren<QLabel*>(QRegularExpression("^shortcut-conflict-"))) {
            notices << notice->objectName();
        }
        EXPECT_EQ(notices.join(QLatin1Char(' ')), QString::fromLatin1(step.notices));
        EXPECT_EQ(find<QPushButton>(QStringLiteral("shortcut-save"))->isEnabled(), step.canSave);
    }
}

// Counts the times a widget is polished again after a style sheet was set on it.
class RestyleCounter : public QObject {
  public:
    int count = 0;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        count += event->type() == QEvent::StyleChange ? 1 : 0;
        return false;
    }
};

TEST_F(BoardSettingsPanelTest, FramesThatChangeNoConflictKeepTheShortcutRowsAsTheyAre) {
    find<QToolButton>(QStringLiteral("shortcut-editor"))->setChecked(true);
    page_->updateShortcutBinding("highlighter", "Control+1");
    settle();
    const QPointer<QLabel> notice =
        find<QLabel>(QStringLiteral("shortcut-conflict-duplicate-pen-highlighter"));
    ASSERT_FALSE(notice.isNull());
    auto* helper = find<QLabel>(QStringLiteral("shortcut-helper-pen"));
    RestyleCounter restyled;
    helper->installEventFilter(&restyled);

    // A draft that adds no conflict, then frames of the board.
    page_->updateShortcutBinding("eraser", "Control+9");
    settle();
    drag({{700, 500}, {760, 540}});
    ASSERT_EQ(page_->session()->items().size(), 1U);
    EXPECT_EQ(find<QLabel>(QStringLiteral("shortcut-conflict-duplicate-pen-highlighter")),
              notice.data())
        << "the same row, not a new one";
    EXPECT_EQ(restyled.count, 0) << "the helper is not polished again";
    EXPECT_EQ(helper->styleSheet(), QStringLiteral("color: #66ffffff;"));
    EXPECT_EQ(helper->text(), QStringLiteral("Applied: Ctrl+1"));

    // The conflict takes in a third action: its row replaces the old one.
    page_->updateShortcutBinding("eraser", "Control+1");
    settle();
    EXPECT_TRUE(notice.isNull());
    auto* grown =
        find<QLabel>(QStringLiteral("shortcut-conflict-duplicate-pen-highlighter-eraser"));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->text(),
              QStringLiteral("duplicate shortcut: pen, highlighter, eraser use Ctrl+1"));
    EXPECT_EQ(grown->font().weight(), QFont::Bold);
    EXPECT_EQ(grown->styleSheet(), QStringLiteral("color: #ffff5b5b;"));

    // Resolved: no row is left.
    page_->updateShortcutBinding("eraser", "Control+9");
    page_->updateShortcutBinding("highlighter", "Control+2");
    settle();
    EXPECT_TRUE(panel()->findChildren<QLabel*>(QRegularExpression("^shortcut-conflict-")).empty());
}

TEST_F(BoardSettingsPanelTest, StatusLinesTakeTheErrorColourOnlyForFailures) {
    page_->loadSessionFromPath("/boards/none.json");
    settle();
    auto* status = find<QLabel>(QStringLiteral("board-session-status"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Load failed: ")));
    EXPECT_TRUE(status->styleSheet().contains(QStringLiteral("#ffff5b5b")));
    page_->saveCurrentSession("kept");
    settle();
    EXPECT_EQ(status->text(), QStringLiteral("Saved /boards/kept.json"));
    EXPECT_TRUE(status->styleSheet().contains(QStringLiteral("#66ffffff")));
}

TEST_F(BoardSettingsPanelTest, ASwitchThatIsOnShowsItInThePrimaryColour) {
    // How much of the switch's box is drawn in the primary colour: the mark of an on switch has to
    // stand out on the dark panel, not be a pale tick on a white box.
    const auto primaryShare = [this](const char* name) {
        auto* box = find<QCheckBox>(QString::fromLatin1(name));
        const QImage image = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const auto isPrimary = [](const QColor& pixel) {
            const int distance = std::abs(pixel.red() - 0x5B) + std::abs(pixel.green() - 0x8C) +
                                 std::abs(pixel.blue() - 0xFF);
            return distance < 24;
        };
        int primary = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.height(); ++x) {  // the box sits left of the label
                primary += isPrimary(image.pixelColor(x, y)) ? 1 : 0;
            }
        }
        return static_cast<double>(primary) / (image.height() * image.height());
    };
    ASSERT_TRUE(find<QCheckBox>(QStringLiteral("presentation-cursor-halo-toggle"))->isChecked());
    ASSERT_FALSE(find<QCheckBox>(QStringLiteral("presentation-spotlight-toggle"))->isChecked());
    EXPECT_GT(primaryShare("presentation-cursor-halo-toggle"), 0.2);
    EXPECT_EQ(primaryShare("presentation-spotlight-toggle"), 0.0);
}

TEST_F(BoardSettingsPanelTest, TheLoadListSaysWhenThereIsNothingToLoad) {
    find<QToolButton>(QStringLiteral("session-file-list"))->setChecked(true);
    settle();
    EXPECT_EQ(find<QLabel>(QStringLiteral("recent-sessions-empty"))->text(),
              QStringLiteral("no saved sessions"));
    page_->saveCurrentSession("first");
    settle();
    auto* row = find<QPushButton>(QStringLiteral("recent-session-first"));
    ASSERT_NE(row, nullptr);
    page_->clearBoard();
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    EXPECT_EQ(page_->transientMessage(), QStringLiteral("Loaded /boards/first.json"));
}

// However long a saved session's title, the panel keeps its width: its row cuts the title with
// an ellipsis and names it whole in its tooltip, and the status line wraps, also inside a word
// too long for a line.
TEST_F(BoardSettingsPanelTest, ALongSessionTitleLeavesThePanelItsWidth) {
    auto* scroll = find<QScrollArea>(QStringLiteral("settings-panel-scroll-view"));
    auto* defaultsSave = find<QPushButton>(QStringLiteral("drawing-defaults-save"));
    auto* status = find<QLabel>(QStringLiteral("board-session-status"));
    find<QToolButton>(QStringLiteral("session-file-list"))->setChecked(true);
    page_->saveCurrentSession("short");
    layOut();
    const int width = scroll->widget()->width();
    ASSERT_LE(width, scroll->viewport()->width());
    const int oneLine = status->height();

    for (const QString& title : {QStringLiteral("Quarterly business review for the board 2026"),
                                 QStringLiteral("Quarterly-business-review-for-the-board-2026-"
                                                "with-every-appendix-and-the-minutes")}) {
        SCOPED_TRACE(title.toStdString());
        page_->saveCurrentSession(title.toStdString());
        layOut();
        EXPECT_EQ(scroll->widget()->width(), width) << "the content is as wide as before";
        EXPECT_LE(defaultsSave->geometry().right(), scroll->viewport()->width());
        auto* row = find<QPushButton>(QStringLiteral("recent-session-") + title);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->toolTip(), title);
        const QStringList lines = row->text().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();
        EXPECT_TRUE(title.startsWith(lines[0].chopped(1)));
        EXPECT_LE(row->fontMetrics().horizontalAdvance(lines[0]), row->width());
        EXPECT_EQ(status->text(), QStringLiteral("Saved /boards/") + title + ".json");
        EXPECT_GT(status->height(), oneLine) << "the whole status, on more lines";
    }
}

TEST_F(BoardSettingsPanelTest, WhileExportingTheButtonSaysSoAndIsDisabled) {
    auto* button = find<QPushButton>(QStringLiteral("board-export-button"));
    EXPECT_EQ(button->text(), QStringLiteral("export png"));
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_EQ(button->text(), QStringLiteral("exporting"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(fake_.exports.size(), 1U);
}

TEST_F(BoardSettingsPanelTest, ReopeningStartsAfreshAndSwitchesReachThePage) {
    find<QCheckBox>(QStringLiteral("record-microphone-toggle"))->setChecked(true);
    EXPECT_TRUE(page_->recordMicrophone());
    find<QToolButton>(QStringLiteral("session-file-list"))->setChecked(true);
    page_->toggleSettingsPanel();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel(), nullptr);
    page_->toggleSettingsPanel();
    settle();
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("session-file-list"))->isChecked());
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("record-microphone-toggle"))->isChecked());
}

// A section opened in the panel makes it taller at once, within the room it has, not only at the
// next change of the page: the presenter sees what was opened and clicks where it is shown.
TEST_F(BoardSettingsPanelTest, OpeningASectionGrowsThePanelWithinItsRoom) {
    for (const char* section : {"shortcut-editor", "session-file-list"}) {
        SCOPED_TRACE(section);
        auto* toggle = find<QToolButton>(QString::fromLatin1(section));
        const int closed = panel()->height();
        toggle->setChecked(true);
        // Rows added to a shown layout are shown by a posted event, as the event loop runs them.
        QCoreApplication::sendPostedEvents();
        settle();
        EXPECT_GT(panel()->height(), closed);
        EXPECT_LE(panel()->geometry().bottom(), page_->height());
        toggle->setChecked(false);
        settle();
        EXPECT_EQ(panel()->height(), closed);
    }
}

TEST(BoardSettingsPanelLayoutTest, TheShortcutListFitsThePanel) {
    EXPECT_EQ(BoardSettingsPanel::shortcutListHeight(600), 360);
    EXPECT_EQ(BoardSettingsPanel::shortcutListHeight(300), 204);
    EXPECT_EQ(BoardSettingsPanel::shortcutListHeight(100), 48);
    EXPECT_EQ(BoardSettingsPanel::shortcutListHeight(30), 30);
}

}  // namespace
}  // namespace corvane
