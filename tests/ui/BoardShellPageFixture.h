/*
 * Gives the page tests a real board page on top of a fake host, with no real waiting. Calls and
 * signals queue work on the manual executor, settle() runs it until none is left, and advance()
 * moves the virtual time that the page also reads as its clock. A test therefore acts, settles and
 * then checks.
 */
#pragma once

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "toolkit/async/ManualExecutor.h"
#include "ui/BoardShellPage.h"
#include "ui/FakeBootstrap.h"

namespace corvane::testing_support {

// A board page over the fake bootstrap on the manual executor, 1280 by 720, with a clock that
// follows the executor's virtual time.
class BoardShellPageFixture : public ::testing::Test {
  protected:
    static constexpr std::int64_t kStartMicros = 1'700'000'000'000'000;

    BoardShellPageFixture() : fake_(executor_) {}

    // When a page already exists, the new one is built before the old one is destroyed. Reset
    // page_ first if the two must not overlap.
    void startPage() {
        page_ =
            std::make_unique<BoardShellPage>(fake_.bootstrap, executor_, [this] { return now(); });
        page_->resize(1280, 720);
        page_->show();
        settle();
    }

    // Advancing by 10 ms moves this by exactly 10,000 microseconds.
    Instant now() const { return instantFromEpochMicros(kStartMicros + executor_.now().count()); }
    void settle() { executor_.runUntilIdle(); }
    void advance(std::chrono::microseconds by) { executor_.advance(by); }

    static BoardPointerEvent mouseAt(double x, double y) {
        return {.pointerId = BoardPointerEvent::kMousePointer,
                .position = QPointF(x, y),
                .deviceKind = InputDeviceKind::mouse};
    }
    static BoardPointerEvent penAt(double x, double y, double pressure) {
        return {.pointerId = BoardPointerEvent::kPenPointer,
                .position = QPointF(x, y),
                .deviceKind = InputDeviceKind::pen,
                .pressure = pressure};
    }

    // Down at the first point, moves through the rest, up at the last.
    void drag(std::initializer_list<QPointF> points) {
        const QPointF* it = points.begin();
        page_->handlePointerDown(mouseAt(it->x(), it->y()));
        // A single point gives a down and an up with no move between them. The last of several
        // points gets both a move and the up.
        for (++it; it != points.end(); ++it) {
            page_->handlePointerMove(mouseAt(it->x(), it->y()));
        }
        const QPointF last = *(points.end() - 1);
        page_->handlePointerUp(mouseAt(last.x(), last.y()));
        settle();
    }

    const BoardSession& session() const { return *page_->session(); }

    // The order of the members matters: the executor is built first and destroyed last, because
    // the fake and the page both use it.
    toolkit::ManualExecutor executor_;
    FakeBootstrap fake_;
    std::unique_ptr<BoardShellPage> page_;
};

}  // namespace corvane::testing_support
