/*
 * Exercises a text field that may be typed in only after the host has granted it the keyboard.
 * Focusing or clicking the field sends a request, and the answer takes effect when the executor
 * runs: a grant makes the field editable, while a refusal or a failure drops the focus and gives a
 * message. Losing the focus ends the grant and cancels a pending request. The fixture scripts or
 * holds the host's answers, so the tests can look at the field before, during and after a request.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "toolkit/async/ManualExecutor.h"
#include "ui/FakeBootstrap.h"
#include "ui/SettingsTextInputFocus.h"

namespace corvane {
namespace {

using testing_support::ScriptedHostCall;

class SettingsTextInputFocusTest : public ::testing::Test {
  protected:
    SettingsTextInputFocusTest() : host_(executor_) {
        // The layout and the widgets are children of the window, which deletes them.
        auto* layout = new QVBoxLayout(&window_);
        field_ = new QLineEdit(&window_);
        other_ = new QPushButton(QStringLiteral("elsewhere"), &window_);
        otherField_ = new QLineEdit(&window_);
        // Takes no focus, as the board and the toolbar do.
        board_ = new QWidget(&window_);
        // An empty plain widget asks for no room of its own, so without a minimum size the layout
        // could leave nothing to click on.
        board_->setMinimumSize(120, 40);
        layout->addWidget(field_);
        layout->addWidget(other_);
        layout->addWidget(otherField_);
        layout->addWidget(board_);
        focus_ = new SettingsTextInputFocus(
            *field_, executor_, [this] { return host_.answer(); },
            [this](const std::string& text) { messages_.push_back(text); });
        // The window gives its focus to the button, so each test decides when the field has it.
        other_->setFocus();
        window_.show();
        QApplication::setActiveWindow(&window_);
        // Widgets get real focus only in an active window, so the tests must wait for it. The
        // check that follows shows that showing the window asked the host nothing, and the counts
        // start from zero.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
        settle();
        EXPECT_EQ(host_.calls(), 0);
    }

    void settle() { executor_.runUntilIdle(); }

    // A press and release through the window, as the window system delivers them.
    void clickThroughWindow(QWidget& widget) {
        // The event goes to the native window and not to the widget, so the position must be in
        // window coordinates.
        QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {},
                          widget.mapTo(&window_, widget.rect().center()));
    }

    toolkit::ManualExecutor executor_;
    ScriptedHostCall host_;
    QWidget window_;
    QLineEdit* field_ = nullptr;
    QPushButton* other_ = nullptr;
    QLineEdit* otherField_ = nullptr;
    QWidget* board_ = nullptr;
    SettingsTextInputFocus* focus_ = nullptr;
    std::vector<std::string> messages_;
};

TEST_F(SettingsTextInputFocusTest, AClickAsksOnceAndAGrantMakesTheFieldEditable) {
    EXPECT_TRUE(field_->isReadOnly());
    // Holding the answers keeps the request open, so the state between asking and being granted
    // can be checked.
    host_.holdAll(true);
    QTest::mouseClick(field_, Qt::LeftButton);
    EXPECT_EQ(host_.calls(), 1) << "the focus and the click are one request";
    EXPECT_TRUE(field_->isReadOnly());
    ASSERT_EQ(host_.heldCount(), 1U);
    EXPECT_FALSE(focus_->inputApproved());
    host_.release(true);
    settle();
    EXPECT_TRUE(focus_->inputApproved());
    EXPECT_FALSE(field_->isReadOnly());
    // A read-only field ignores typed keys, so the text arriving shows that the field is really
    // editable.
    QTest::keyClicks(field_, QStringLiteral("abc"));
    EXPECT_EQ(field_->text(), QStringLiteral("abc"));

    // Focus elsewhere: read-only again, and the next focus asks again.
    other_->setFocus();
    EXPECT_FALSE(focus_->inputApproved());
    EXPECT_TRUE(field_->isReadOnly());
    host_.holdAll(false);
    field_->setFocus();
    settle();
    EXPECT_EQ(host_.calls(), 2);
    EXPECT_FALSE(field_->isReadOnly());
}

TEST_F(SettingsTextInputFocusTest, ARefusalOrAFailureTakesTheFocusAwayWithAMessage) {
    for (const bool raise : {false, true}) {
        SCOPED_TRACE(raise ? "raises" : "refused");
        messages_.clear();
        if (raise) {
            // The old object goes first, so that only one of them handles the field's focus and
            // the message can come only from the throwing call.
            delete focus_;
            focus_ = new SettingsTextInputFocus(
                *field_, executor_,
                []() -> toolkit::Future<bool> { throw std::runtime_error("gone"); },
                [this](const std::string& text) { messages_.push_back(text); });
        } else {
            host_.script({ScriptedHostCall::Answer::no});
        }
        field_->setFocus();
        settle();
        EXPECT_FALSE(field_->hasFocus());
        EXPECT_TRUE(field_->isReadOnly());
        EXPECT_EQ(messages_, std::vector<std::string>{"Text input focus is unavailable."});
    }
}

TEST_F(SettingsTextInputFocusTest, AnAnswerAfterTheFocusLeftOrTheFieldClosedChangesNothing) {
    host_.holdAll(true);
    field_->setFocus();
    other_->setFocus();
    // The host still holds the request after the focus has left. Its refusal would normally give a
    // message, as in the test above, so the empty list shows that the late answer was dropped.
    ASSERT_EQ(host_.heldCount(), 1U);
    host_.release(false);
    settle();
    EXPECT_TRUE(messages_.empty()) << "the loss of focus cancelled the request";

    field_->setFocus();
    // The object is destroyed while its request is open. The answer then arrives with nobody to
    // receive it and must not reach the message callback.
    delete focus_;
    ASSERT_EQ(host_.heldCount(), 1U);
    host_.release(false);
    settle();
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SettingsTextInputFocusTest, TheFieldKeepsTheFocusOnlyUntilSubmittedOrPressedOutsideText) {
    // The window's focus goes back to nothing or to the pressed control: either way the overlay
    // hands the keyboard back. A press on a text entry keeps it in the window's text; one on the
    // field itself asks the host again, as any tap on it does.
    struct Case {
        const char* name;
        std::function<void()> act;
        QWidget* focusedAfter;
        int requests;
    };
    // A null widget means that nothing in the application has the focus afterwards. The last
    // number counts requests beyond the one that the initial focus made.
    const Case cases[] = {
        {"Enter", [this] { QTest::keyClick(field_, Qt::Key_Return); }, nullptr, 0},
        {"press on the board", [this] { clickThroughWindow(*board_); }, nullptr, 0},
        {"press on a button", [this] { clickThroughWindow(*other_); }, other_, 0},
        {"press on the field", [this] { clickThroughWindow(*field_); }, field_, 1},
        {"press on another field", [this] { clickThroughWindow(*otherField_); }, otherField_, 0},
    };
    QString submitted;
    // Only the Enter case fires this signal, so the text it stores is still there after the loop.
    QObject::connect(field_, &QLineEdit::returnPressed, field_,
                     [&] { submitted = field_->text(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field_->setFocus();
        settle();
        ASSERT_TRUE(focus_->inputApproved());
        field_->setText(QStringLiteral("title"));
        // Read after settling, so the request made by focusing the field is not charged to the
        // action.
        const int calls = host_.calls();

        c.act();
        settle();
        EXPECT_EQ(QApplication::focusWidget(), c.focusedAfter);
        EXPECT_EQ(field_->isReadOnly(), c.focusedAfter != field_);
        EXPECT_EQ(host_.calls(), calls + c.requests);
        // Moves the focus off the field, because after a press on the field it still has it, and
        // setting it again would be no change and ask for nothing.
        other_->setFocus();
    }
    EXPECT_EQ(submitted, QStringLiteral("title")) << "Enter still submits the text";
}

}  // namespace
}  // namespace corvane
