/*
 * Places a widget in a real window and records the regions its reporter hands over. Moves,
 * resizes, hiding and explicit requests lead to a report through the shared FrameScheduler, so
 * nothing is recorded until the executor runs. A report holds the rectangle in window coordinates,
 * or no value when the view is hidden.
 */
#include "ui/InteractiveRegionReporter.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QWidget>

#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

class InteractiveRegionReporterTest : public testing::Test {
  protected:
    // The frame's build function is empty because only post-frame work matters here. The view is a
    // child of the window, which owns it and shows it along with itself.
    InteractiveRegionReporterTest() : frames_(executor_, [] {}) {
        window_.resize(800, 600);
        view_ = new QWidget(&window_);
        view_->setGeometry(100, 50, 200, 80);
        window_.show();
    }

    toolkit::ManualExecutor executor_;
    FrameScheduler frames_;
    QWidget window_;
    QWidget* view_;
    std::vector<std::optional<QRectF>> reports_;
};

TEST_F(InteractiveRegionReporterTest, ReportsTheWindowRegionWhenItChanges) {
    auto* reporter = new InteractiveRegionReporter(
        *view_, frames_, [this](std::optional<QRectF> region) { reports_.push_back(region); });
    executor_.runUntilIdle();
    ASSERT_EQ(reports_.size(), 1U);
    // The corners follow from the geometry: left 100 and top 50, right 100 + 200 = 300, bottom 50
    // + 80 = 130.
    EXPECT_EQ(reports_.back(), QRectF(QPointF(100, 50), QPointF(300, 130)));

    // Moves and resizes in one turn give one report of where the view ended up.
    view_->move(120, 60);
    view_->resize(210, 90);
    executor_.runUntilIdle();
    ASSERT_EQ(reports_.size(), 2U);
    EXPECT_EQ(reports_.back(), QRectF(QPointF(120, 60), QPointF(330, 150)));

    // Nothing changed: nothing reported.
    reporter->scheduleReport();
    executor_.runUntilIdle();
    EXPECT_EQ(reports_.size(), 2U);

    // Hidden: the region is gone.
    view_->hide();
    executor_.runUntilIdle();
    ASSERT_EQ(reports_.size(), 3U);
    EXPECT_FALSE(reports_.back().has_value());

    // A reset reports again even when nothing changed.
    reporter->reset();
    // The last report was "no region" and the view is still hidden, so the fourth report can only
    // come from the reset forgetting what was reported.
    executor_.runUntilIdle();
    EXPECT_EQ(reports_.size(), 4U);
}

TEST_F(InteractiveRegionReporterTest, RegionsAreRelativeToTheWindowNotTheParent) {
    auto* inner = new QWidget(view_);
    inner->setGeometry(10, 5, 30, 20);
    // A child added after its parent was shown stays hidden until it is shown itself, and a hidden
    // view would report no region.
    inner->show();
    new InteractiveRegionReporter(
        *inner, frames_, [this](std::optional<QRectF> region) { reports_.push_back(region); });
    executor_.runUntilIdle();
    ASSERT_EQ(reports_.size(), 1U);
    // The offsets add up through the parent: 100 + 10 = 110 and 50 + 5 = 55, with the size
    // unchanged at 30 by 20.
    EXPECT_EQ(reports_.back(), QRectF(110, 55, 30, 20));
}

}  // namespace
}  // namespace corvane
