/*
 * Drives the manual executor, and the one-shot and periodic timers on top of it, without waiting
 * for real time. A test posts jobs or arms timers, runs them itself with runUntilIdle or advance,
 * and compares what the callbacks recorded in its locals. Nothing runs until the test drives the
 * executor, so the checks placed before a drive show that work is queued and not run on the spot.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/ManualExecutor.h"
#include "toolkit/async/Timer.h"

using namespace std::chrono_literals;
using toolkit::ManualExecutor;

TEST(ManualExecutorTest, RunsPostedJobsInOrderIncludingJobsPostedWhileRunning) {
    ManualExecutor executor;
    std::vector<std::string> log;
    executor.post([&] {
        log.push_back("a");
        executor.post([&] { log.push_back("c"); });
    });
    executor.post([&] { log.push_back("b"); });
    EXPECT_TRUE(log.empty());
    // The count includes the job posted by the first job, so one call drains work that appears
    // while it is running.
    EXPECT_EQ(executor.runUntilIdle(), 3u);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ManualExecutorTest, TimersFireInDueOrderAndTimeIsVirtual) {
    ManualExecutor executor;
    std::vector<std::pair<std::string, long long>> fired;
    auto record = [&](std::string name) {
        // The count is in microseconds, so a timer due at 10ms records 10000.
        return [&, name] { fired.emplace_back(name, executor.now().count()); };
    };
    executor.postDelayed(30ms, record("late"));
    executor.postDelayed(10ms, record("early"));
    executor.postDelayed(10ms, record("early-second"));
    const auto cancelled = executor.postDelayed(20ms, record("cancelled"));
    executor.cancel(cancelled);
    executor.cancel(cancelled);  // twice is harmless

    executor.advance(9ms);
    EXPECT_TRUE(fired.empty());
    // 9ms and 21ms land exactly on 30ms, and a timer due at the very end of an advance still
    // fires. Each callback sees its own due time as now, not the time the advance is heading for.
    executor.advance(21ms);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, long long>>{
                         {"early", 10000}, {"early-second", 10000}, {"late", 30000}}));
    EXPECT_EQ(executor.now(), 30ms);
    EXPECT_EQ(executor.pendingTimers(), 0u);
}

TEST(ManualExecutorTest, AJobThatThrowsDoesNotStopTheQueue) {
    ManualExecutor executor;
    std::vector<std::string> errors;
    toolkit::Executor::setUncaughtHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors.emplace_back(e.what());
        }
    });
    bool ranAfter = false;
    executor.post([] { throw std::runtime_error("boom"); });
    executor.post([&] { ranAfter = true; });
    executor.runUntilIdle();
    // The handler belongs to the class, not to this executor, and refers to the local errors. Left
    // in place, it would write to a dead vector when a job in a later test throws.
    toolkit::Executor::setUncaughtHandler({});
    EXPECT_TRUE(ranAfter);
    EXPECT_EQ(errors, std::vector<std::string>{"boom"});
}

TEST(ManualExecutorTest, IsTheCurrentExecutorWhileItLives) {
    auto* before = toolkit::Executor::current();
    {
        ManualExecutor executor;
        EXPECT_EQ(toolkit::Executor::current(), &executor);
    }
    EXPECT_EQ(toolkit::Executor::current(), before);
}

TEST(TimerTest, OneShotRestartReplacesThePendingCallbackAndDestructionCancels) {
    ManualExecutor executor;
    int fired = 0;
    {
        toolkit::OneShotTimer timer(executor);
        timer.start(100ms, [&] { fired += 1; });
        executor.advance(50ms);
        // The restart at 50ms moves the due time from 100ms to 150ms. The callbacks add 1, 10 and
        // 100, so the sum tells which of them ran.
        timer.start(100ms, [&] { fired += 10; });
        executor.advance(99ms);
        EXPECT_EQ(fired, 0);
        EXPECT_TRUE(timer.isActive());
        executor.advance(1ms);
        EXPECT_EQ(fired, 10);
        EXPECT_FALSE(timer.isActive());
        // Still pending when the timer leaves the scope; if destruction did not cancel it, the
        // second that follows would bring the sum to 110.
        timer.start(10ms, [&] { fired += 100; });
    }
    executor.advance(1s);
    EXPECT_EQ(fired, 10);
}

TEST(TimerTest, PeriodicTicksUntilTheCallbackCancelsIt) {
    ManualExecutor executor;
    toolkit::PeriodicTimer timer(executor);
    std::vector<long long> ticks;
    // The callback cancels the timer that is calling it. Without that, one second would give ten
    // ticks instead of three.
    timer.start(100ms, [&] {
        ticks.push_back(executor.now().count() / 1000);
        if (ticks.size() == 3) {
            timer.cancel();
        }
    });
    executor.advance(1s);
    EXPECT_EQ(ticks, (std::vector<long long>{100, 200, 300}));
    EXPECT_FALSE(timer.isActive());
}
