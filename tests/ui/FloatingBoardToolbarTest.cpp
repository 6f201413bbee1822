/*
 * Drives a real FloatingBoardToolbar with synthetic Qt events and checks what it shows and which
 * operations it calls. The fixture hands the toolbar operations that write a line of text to
 * calls_, and pushes state in through setSession(), which rebuilds part of inputs_ and passes the
 * whole to the toolbar. The operations never feed back into the inputs, so a click changes nothing
 * shown unless the test sets new inputs itself. Work the toolbar puts on the executor happens when
 * a test runs it, which callsOf() does after its click.
 */
#include "ui/FloatingBoardToolbar.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QEnterEvent>
#include <QMenu>
#include <QSlider>
#include <QTest>

#include "toolkit/async/ManualExecutor.h"
#include "ui/ToolbarControls.h"

namespace corvane {
namespace {

// The order of the members matters: toolbar_ uses frames_, which uses executor_, so they are
// declared in the reverse order of their destruction.
class FloatingBoardToolbarTest : public testing::Test {
  protected:
    // The toolbar is made in the body, when calls_ and inputs_ already exist for the operations
    // and for setSession(). It is shown because isVisible() is false for any child of a hidden
    // parent, which would defeat the visibility checks.
    FloatingBoardToolbarTest() : frames_(executor_, [] {}) {
        toolbar_ = std::make_unique<FloatingBoardToolbar>(recordingOperations(), frames_);
        setSession(BoardSession::newBoard());
        toolbar_->show();
    }

    FloatingBoardToolbarOperations recordingOperations() {
        // Each operation holds its own copy of note, and the copies append to the one calls_ list,
        // so the order across different operations is kept.
        auto note = [this](std::string text) { calls_.push_back(std::move(text)); };
        FloatingBoardToolbarOperations ops;
        ops.selectTool = [note](ToolKind tool) {
            note("selectTool " + std::string(toolKindName(tool)));
        };
        ops.resetNumberedMarkerSequence = [note] { note("resetNumberedMarkerSequence"); };
        ops.selectBrushPreset = [note](const std::string& id) { note("selectBrushPreset " + id); };
        ops.selectColor = [note](std::int64_t color) {
            // Written as lower-case hexadecimal with the alpha first: 0xFFFF2D2D becomes
            // "ffff2d2d".
            note("selectColor " + QString::number(color, 16).toStdString());
        };
        ops.selectThickness = [note](double value) {
            note("selectThickness " + QString::number(value).toStdString());
        };
        ops.selectBackground = [note](BoardBackgroundMode mode) {
            note("selectBackground " + std::string(boardBackgroundModeName(mode)));
        };
        ops.togglePointerMode = [note] { note("togglePointerMode"); };
        ops.undo = [note] { note("undo"); };
        ops.redo = [note] { note("redo"); };
        ops.clearBoard = [note] { note("clearBoard"); };
        ops.requestExit = [note] { note("requestExit"); };
        ops.toggleMenuVisibility = [note] { note("toggleMenuVisibility"); };
        ops.toggleDisplayPanel = [note] { note("toggleDisplayPanel"); };
        ops.toggleSettingsPanel = [note] { note("toggleSettingsPanel"); };
        ops.activatePopupMenuCapture = [note] { note("activatePopupMenuCapture"); };
        ops.deactivatePopupMenuCapture = [note] { note("deactivatePopupMenuCapture"); };
        // Kept out of calls_ so that tests comparing the exact list of calls are not disturbed by
        // how often the menu reports its area.
        ops.setPopupMenuRegion = [this](QRectF region) { menuRegions_.push_back(region); };
        // The points are dropped, so the log shows the order of the drag calls but not their
        // positions.
        ops.startDrag = [note](QPointF) { note("startDrag"); };
        ops.dragTo = [note](QPointF) { note("dragTo"); };
        ops.endDrag = [note] { note("endDrag"); };
        return ops;
    }

    // Sets session, style and pending flag together; an argument left out goes back to its
    // default, so a later call without pointerPending ends the pending state. Other fields of
    // inputs_, such as settingsPanelOpen, keep what a test put there.
    void setSession(BoardSessionPtr session, std::int64_t color = 0xFFFF2D2D,
                    double thickness = 4.0, bool pointerPending = false) {
        inputs_.session = std::move(session);
        ToolStyle::Fields style;
        style.argbColor = color;
        style.thickness = thickness;
        inputs_.toolStyle = ToolStyle::create(style);
        inputs_.pointerModePending = pointerPending;
        toolbar_->setInputs(inputs_);
    }

    template <class T = QWidget>
    T* find(const char* key) {
        // Searches the whole tree below the toolbar by object name and type, so a widget of
        // another type counts as not found. ASSERT needs a void function, hence EXPECT here: the
        // caller still receives null after the failure is recorded.
        T* found = toolbar_->findChild<T*>(QString::fromLatin1(key));
        EXPECT_NE(found, nullptr) << key;
        return found;
    }

    void click(const char* key) {
        QWidget* widget = find(key);
        // Ends click() alone; the calling test goes on.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Clicks and returns what it called.
    std::vector<std::string> callsOf(const char* key) {
        // Cleared before the click and read after the executor is idle, so the result holds this
        // click's calls, including those made by posted work. They also stay in calls_ until the
        // next clear.
        calls_.clear();
        click(key);
        executor_.runUntilIdle();
        return calls_;
    }

    static BoardSessionPtr withItemsAndHistory() {
        // The stroke needs no style or samples, because the tests use it merely as an item whose
        // arrival makes a step of history.
        auto stroke = std::make_shared<const StrokeItem>("stroke-1", Instant{}, ToolKind::pen,
                                                         nullptr, 1.0, StrokeItem::SampleList{});
        BoardSessionPtr session = BoardSession::newBoard()->replaceItems(ItemList{stroke});
        return session;
    }

    toolkit::ManualExecutor executor_;
    FrameScheduler frames_;
    std::unique_ptr<FloatingBoardToolbar> toolbar_;
    FloatingBoardToolbarInputs inputs_;
    std::vector<std::string> calls_;
    std::vector<QRectF> menuRegions_;
};

TEST_F(FloatingBoardToolbarTest, EachControlCallsExactlyOneOperation) {
    // Undo and redo both enabled.
    setSession(withItemsAndHistory()->replaceItems(ItemList{})->undo());
    using Calls = std::vector<std::string>;
    // Red is the colour the fixture has already set, and its swatch must still report a click. The
    // brush preset button is absent because it opens a menu and has a test of its own.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"tool-pen", "selectTool pen"},
        {"tool-highlighter", "selectTool highlighter"},
        {"tool-line", "selectTool line"},
        {"tool-arrow", "selectTool arrow"},
        {"tool-rectangle", "selectTool rectangle"},
        {"tool-ellipse", "selectTool ellipse"},
        {"tool-text", "selectTool text"},
        {"tool-numbered-marker", "selectTool numberedMarker"},
        {"numbered-marker-reset", "resetNumberedMarkerSequence"},
        {"tool-eraser", "selectTool eraser"},
        {"tool-laser", "selectTool laser"},
        {"tool-fading", "selectTool fadingPen"},
        {"pointer-mode-toggle", "togglePointerMode"},
        {"board-undo", "undo"},
        {"board-redo", "redo"},
        {"color-white", "selectColor ffffffff"},
        {"color-red", "selectColor ffff2d2d"},
        {"color-blue", "selectColor ff5b8cff"},
        {"color-green", "selectColor ff50e090"},
        {"color-yellow", "selectColor ffffd84d"},
        {"settings-toggle", "toggleSettingsPanel"},
        {"board-clear", "clearBoard"},
        {"display-panel-toggle", "toggleDisplayPanel"},
        {"background-transparent", "selectBackground transparent"},
        {"background-whiteboard", "selectBackground whiteboard"},
        {"background-blackboard", "selectBackground blackboard"},
        {"menu-visibility-toggle", "toggleMenuVisibility"},
        {"app-exit", "requestExit"},
    };
    for (const auto& [key, call] : cases) {
        // Comparing with a list of one also catches a control that calls its operation twice or
        // calls a second one.
        EXPECT_EQ(callsOf(key), Calls{call}) << key;
    }
    // Neither the version badge nor the hold slot does anything.
    EXPECT_TRUE(callsOf("toolbar-version").empty());
    EXPECT_TRUE(callsOf("hold-indicator-slot").empty());
}

// The badge names the version the build was given, the one the package and --version carry.
TEST_F(FloatingBoardToolbarTest, VersionBadgeShowsTheBuildsVersion) {
    EXPECT_EQ(find("toolbar-version")->toolTip(),
              QStringLiteral("Version v") + QStringLiteral(CORVANE_VERSION));
}

TEST_F(FloatingBoardToolbarTest, UndoRedoAndPendingPointerModeAreDisabled) {
    // A new board has no history, which disables undo and redo; the pending flag disables the
    // pointer toggle. The clicks below check that a disabled button also stays silent.
    setSession(BoardSession::newBoard(), 0xFFFF2D2D, 4.0, /*pointerPending=*/true);
    EXPECT_FALSE(find<QAbstractButton>("board-undo")->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>("board-redo")->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>("pointer-mode-toggle")->isEnabled());
    EXPECT_TRUE(callsOf("board-undo").empty());
    EXPECT_TRUE(callsOf("board-redo").empty());
    EXPECT_TRUE(callsOf("pointer-mode-toggle").empty());

    // Once the toggle settles the button reacts again, and shows active exactly in pointer mode.
    const BoardSessionPtr pointer =
        BoardSession::newBoard()->copyWith({.interactionMode = InteractionMode::pointer});
    // Leaves pointerPending at its default of false, which is what enables the toggle again.
    setSession(pointer);
    auto* toggle = find<ToolbarIconButton>("pointer-mode-toggle");
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(toggle->faceState(), ToolbarButtonState::active);
    EXPECT_EQ(callsOf("pointer-mode-toggle"), std::vector<std::string>{"togglePointerMode"});
    // The toggle pointer found earlier is used again here, so the toolbar has to update its
    // buttons in place and not rebuild them on new inputs.
    setSession(BoardSession::newBoard());
    EXPECT_EQ(toggle->faceState(), ToolbarButtonState::normal);
}

TEST_F(FloatingBoardToolbarTest, ImageButtonsShowTheImageOfTheirState) {
    auto* pen = find<ToolbarIconButton>("tool-pen");
    auto* laser = find<ToolbarIconButton>("tool-laser");
    // The path is made of the image name and the state: "pen" and active give btn_pen_active.png.
    EXPECT_EQ(pen->currentImagePath(),
              QStringLiteral(":/assets/toolbar/buttons/btn_pen_active.png"));
    EXPECT_EQ(laser->currentImagePath(),
              QStringLiteral(":/assets/toolbar/buttons/btn_laser_normal.png"));
    // Sent straight to the buttons, so the result does not depend on where the real pointer is.
    // sendEvent() delivers before it returns, and no waiting is needed.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(laser, &enter);
    QCoreApplication::sendEvent(pen, &enter);
    EXPECT_EQ(laser->currentImagePath(),
              QStringLiteral(":/assets/toolbar/buttons/btn_laser_hover.png"));
    EXPECT_EQ(pen->currentImagePath(),
              QStringLiteral(":/assets/toolbar/buttons/btn_pen_active.png"))
        << "hovering the current tool still shows it active";
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(laser, &leave);
    EXPECT_EQ(laser->faceState(), ToolbarButtonState::normal);

    // Image names can differ from the object names: tool-fading uses "ink_fading" and app-exit
    // uses "close".
    const std::vector<std::pair<const char*, const char*>> images = {
        {"tool-highlighter", "highlighter"},
        {"tool-fading", "ink_fading"},
        {"pointer-mode-toggle", "pointer"},
        {"settings-toggle", "settings"},
        {"app-exit", "close"},
    };
    for (const auto& [key, image] : images) {
        EXPECT_EQ(find<ToolbarIconButton>(key)->imageName(), std::optional<std::string>(image));
    }
    // A button without an image has no name and an empty path, where the others have a file for
    // their state.
    EXPECT_FALSE(find<ToolbarIconButton>("tool-line")->imageName().has_value());
    EXPECT_TRUE(find<ToolbarIconButton>("tool-line")->currentImagePath().isEmpty());
    EXPECT_NE(find("tool-highlighter-marker"), nullptr);
}

TEST_F(FloatingBoardToolbarTest, SelectionFollowsTheInputs) {
    const BoardSessionPtr session =
        BoardSession::newBoard()->copyWith({.interactionMode = InteractionMode::temporaryAnnotating,
                                            .backgroundMode = BoardBackgroundMode::blackboard,
                                            .currentTool = ToolKind::eraser});
    // 0xFF5B8CFF is the value the blue swatch reports, so that swatch must be the selected one.
    setSession(session, 0xFF5B8CFF, 40.0);
    EXPECT_EQ(find<ToolbarIconButton>("tool-eraser")->faceState(), ToolbarButtonState::active);
    EXPECT_EQ(find<ToolbarIconButton>("tool-pen")->faceState(), ToolbarButtonState::normal);
    EXPECT_EQ(find<ToolbarIconButton>("background-blackboard")->faceState(),
              ToolbarButtonState::active);
    EXPECT_TRUE(find<ToolbarColorSwatch>("color-blue")->isSelected());
    EXPECT_FALSE(find<ToolbarColorSwatch>("color-red")->isSelected());
    // The indicator and its empty slot trade places: one is visible during temporary annotating,
    // the other the rest of the time.
    EXPECT_TRUE(find("hold-indicator")->isVisible());
    EXPECT_FALSE(find("hold-indicator-slot")->isVisible());

    // Measured with the indicator showing and compared after the slot has replaced it, so the row
    // must not change width when a hold starts or ends.
    const int rowWidth = find("board-toolbar-row-secondary")->width();
    // This colour belongs to none of the five swatches, so none may appear selected, not even the
    // nearest.
    setSession(BoardSession::newBoard(), 0xFF123456, 0.4);
    for (const char* key :
         {"color-white", "color-red", "color-blue", "color-green", "color-yellow"}) {
        EXPECT_FALSE(find<ToolbarColorSwatch>(key)->isSelected()) << key;
    }
    EXPECT_FALSE(find("hold-indicator")->isVisible());
    EXPECT_TRUE(find("hold-indicator-slot")->isVisible());
    EXPECT_EQ(find("board-toolbar-row-secondary")->width(), rowWidth);

    // Set on inputs_ directly because setSession() has no argument for it. The display button must
    // stay normal, since the two panels have separate states.
    inputs_.settingsPanelOpen = true;
    toolbar_->setInputs(inputs_);
    EXPECT_EQ(find<ToolbarIconButton>("settings-toggle")->faceState(), ToolbarButtonState::active);
    EXPECT_EQ(find<ToolbarIconButton>("display-panel-toggle")->faceState(),
              ToolbarButtonState::normal);
}

TEST_F(FloatingBoardToolbarTest, ThicknessSliderShowsWholeValuesWithinItsRange) {
    auto* slider = find<ToolbarThicknessSlider>("thickness-slider");
    struct Case {
        double thickness;
        double shown;
        const char* tooltip;
    };
    // The slider runs from 1 to 32: 0.4 is shown as 1 and 40 as 32, while 4 is in range and stays.
    for (const Case& c :
         {Case{0.4, 1, "thickness 1"}, Case{40, 32, "thickness 32"}, Case{4, 4, "thickness 4"}}) {
        // Cleared before the new style is set, so a report caused by merely showing it would be
        // seen. Such an echo would replace a thickness of 40 with the 32 the slider can show.
        calls_.clear();
        setSession(BoardSession::newBoard(), 0xFFFF2D2D, c.thickness);
        EXPECT_DOUBLE_EQ(slider->value(), c.shown);
        EXPECT_EQ(slider->toolTip().toStdString(), c.tooltip);
        EXPECT_TRUE(calls_.empty()) << "showing the style reports nothing";
    }
    // The slider stands at 4 after the last case, so 9 is a real change; QSlider signals no change
    // when the value stays the same. The report is expected without running the executor.
    slider->slider().setValue(9);
    EXPECT_EQ(calls_, std::vector<std::string>{"selectThickness 9"});
    // The preview has its own scale: the thickest value, 32, is drawn 10 wide, and the thinnest,
    // 1, is drawn 1 wide.
    EXPECT_DOUBLE_EQ(ToolbarThicknessSlider::previewStrokeWidth(32), 10.0);
    EXPECT_DOUBLE_EQ(ToolbarThicknessSlider::previewStrokeWidth(1), 1.0);
}

// A press on the slider's track puts the value where the presenter pressed, not one step
// towards it.
TEST_F(FloatingBoardToolbarTest, APressOnTheThicknessTrackSetsTheValueThere) {
    auto* thickness = find<ToolbarThicknessSlider>("thickness-slider");
    QSlider& slider = thickness->slider();
    struct Case {
        double from;
        double share;  // of the track's width, from its left end
        double least;
        double most;
    };
    // On a range of 1 to 32, a share of 0.5 is about 1 + 0.5 * 31 = 16.5, so 13 to 20 is accepted;
    // the slack covers the handle's width and rounding. The two ends must be hit exactly. Each
    // case starts away from its target, so the press has a change to report.
    for (const Case& c : {Case{1, 0.9, 26, 32}, Case{32, 0.1, 1, 6}, Case{4, 0.5, 13, 20},
                          Case{16, 1.0, 32, 32}, Case{16, 0.0, 1, 1}}) {
        SCOPED_TRACE(c.share);
        setSession(BoardSession::newBoard(), 0xFFFF2D2D, c.from);
        // Cleared after the starting value is set, so that the list holds the press alone.
        calls_.clear();
        // A share of 1.0 gives x equal to the width, one pixel past the last, and is pulled back
        // to width - 1 to land on the widget.
        const int x = std::clamp(static_cast<int>(c.share * slider.width()), 0, slider.width() - 1);
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(x, slider.height() / 2));
        EXPECT_GE(thickness->value(), c.least);
        EXPECT_LE(thickness->value(), c.most);
        EXPECT_EQ(calls_,
                  std::vector<std::string>{"selectThickness " +
                                           QString::number(thickness->value()).toStdString()})
            << "one report per press";
    }
}

TEST_F(FloatingBoardToolbarTest, LayoutMatchesTheToolbarWidthRule) {
    EXPECT_EQ(find("board-toolbar-row-primary")->width(), 698);
    EXPECT_EQ(find("board-toolbar-row-secondary")->width(), 698);
    toolbar_->adjustSize();
    // The width is the 698 of the rows plus 40. FloatingLayoutTest.cpp uses the same 738 by 104 as
    // its measured toolbar, so a change here affects the numbers there.
    EXPECT_EQ(toolbar_->size(), QSize(738, 104));
    // Every item of both rows fits the 698 pixels exactly.
    for (const char* row : {"board-toolbar-row-primary", "board-toolbar-row-secondary"}) {
        int right = 0;
        for (QWidget* item : find(row)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Hidden children are skipped, since the indicator and its slot are not shown together
            // and the hidden one takes no part in the row.
            if (item->isVisible()) {
                // QRect::right() is left + width - 1, so 1 is added to get the edge: an item at 0
                // that is 10 wide ends at 10.
                right = std::max(right, item->geometry().right() + 1);
            }
        }
        EXPECT_EQ(right, 698) << row;
    }
    toolbar_->setMaximumToolbarWidth(320);
    // The new limit lies below the preferred 738, so the toolbar must take exactly the 320 it is
    // allowed.
    toolbar_->adjustSize();
    EXPECT_EQ(toolbar_->width(), 320);
}

TEST_F(FloatingBoardToolbarTest, BrushMenuCapturesInputWhileOpen) {
    EXPECT_EQ(find("brush-preset-menu")->toolTip(), QStringLiteral("Brush Preset: pen"));
    EXPECT_EQ(callsOf("brush-preset-menu"), std::vector<std::string>{"activatePopupMenuCapture"});
    QMenu* menu = toolbar_->openBrushPresetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("board-brush-preset-menu"));
    std::vector<std::string> items;
    for (QAction* action : menu->actions()) {
        items.push_back(action->text().toStdString());
    }
    EXPECT_EQ(items, (std::vector<std::string>{"pen", "brush pen", "calligraphy", "marker",
                                               "pencil", "ink brush", "dry brush"}));
    EXPECT_EQ(menu->actionGeometry(menu->actions().front()).height(), 48);
    // The area is checked after the executor has run, so the report may come from posted work. Its
    // size is compared, not its position.
    executor_.runUntilIdle();
    ASSERT_FALSE(menuRegions_.empty()) << "the open menu reports its area";
    EXPECT_EQ(menuRegions_.back().size(), QSizeF(menu->size()));

    // Dismissed without a choice: one deactivation.
    calls_.clear();
    menu->close();
    executor_.runUntilIdle();
    EXPECT_EQ(calls_, std::vector<std::string>{"deactivatePopupMenuCapture"});

    // A choice: the capture ends before the preset is selected, once.
    callsOf("brush-preset-menu");
    // The menu is fetched again after the second click, because the earlier pointer belongs to a
    // menu that was closed.
    menu = toolbar_->openBrushPresetMenu();
    ASSERT_NE(menu, nullptr);
    QAction* marker = menu->findChild<QAction*>(QStringLiteral("brush-preset-marker"));
    ASSERT_NE(marker, nullptr);
    // Removes the activation that callsOf() left in the list.
    calls_.clear();
    // An action is not a widget, so the click goes to the menu at the middle of the action's
    // rectangle.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(marker).center());
    executor_.runUntilIdle();
    // Choosing an item also closes the menu, so a second deactivation could slip in; the exact
    // list rules that out and fixes the order.
    EXPECT_EQ(calls_,
              (std::vector<std::string>{"deactivatePopupMenuCapture", "selectBrushPreset marker"}));
}

TEST_F(FloatingBoardToolbarTest, DragHandleReportsWindowPositions) {
    QWidget* handle = find("toolbar-drag-handle");
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(handle, QPoint(40, 12));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(40, 12));
    // calls_ was not cleared before the press, so this also shows that building and showing the
    // toolbar called no operation that is logged there.
    EXPECT_EQ(calls_, (std::vector<std::string>{"startDrag", "dragTo", "endDrag"}));
}

}  // namespace
}  // namespace corvane
