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
        auto* layout = new QVBoxLayout(&window_);
        field_ = new QLineEdit(&window_);
        other_ = new QPushButton(QStringLiteral("elsewhere"), &window_);
        layout->addWidget(field_);
        layout->addWidget(other_);
        focus_ = new SettingsTextInputFocus(
            *field_, executor_, [this] { return host_.answer(); },
            [this](const std::string& text) { messages_.push_back(text); });
        // The window gives its focus to the button, so each test decides when the field has it.
        other_->setFocus();
        window_.show();
        QApplication::setActiveWindow(&window_);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
        settle();
        EXPECT_EQ(host_.calls(), 0);
    }

    void settle() { executor_.runUntilIdle(); }

    toolkit::ManualExecutor executor_;
    ScriptedHostCall host_;
    QWidget window_;
    QLineEdit* field_ = nullptr;
    QPushButton* other_ = nullptr;
    SettingsTextInputFocus* focus_ = nullptr;
    std::vector<std::string> messages_;
};

TEST_F(SettingsTextInputFocusTest, AClickAsksOnceAndAGrantMakesTheFieldEditable) {
    EXPECT_TRUE(field_->isReadOnly());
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
    ASSERT_EQ(host_.heldCount(), 1U);
    host_.release(false);
    settle();
    EXPECT_TRUE(messages_.empty()) << "the loss of focus cancelled the request";

    field_->setFocus();
    delete focus_;
    ASSERT_EQ(host_.heldCount(), 1U);
    host_.release(false);
    settle();
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace corvane
