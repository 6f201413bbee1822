/*
 * Covers how futures are settled, listened to, chained and put under a time limit. A promise made
 * on a manual executor is settled by the test, and continuations then wait as jobs until the
 * executor is run. That is why nearly each step is followed by runUntilIdle before a result is
 * peeked at.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/Future.h"
#include "toolkit/async/ManualExecutor.h"

using namespace std::chrono_literals;
using toolkit::Future;
using toolkit::ManualExecutor;
using toolkit::Outcome;
using toolkit::Promise;

namespace {

// Takes a non-null pointer to an exception derived from std::exception; another type would pass
// through to the caller. rethrow_exception never returns, so control cannot reach the end without
// a value.
std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

TEST(FutureTest, ContinuationsNeverRunInsideTheCompletingCall) {
    ManualExecutor executor;
    Promise<int> promise(executor);
    std::vector<std::string> log;
    promise.future().whenComplete([&](const Outcome<int>& outcome) {
        log.push_back("continuation " + std::to_string(outcome.value()));
    });
    promise.setValue(4);
    log.push_back("after setValue");
    executor.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"after setValue", "continuation 4"}));
}

TEST(FutureTest, FirstCompletionWinsAndLateListenersStillHearIt) {
    ManualExecutor executor;
    Promise<int> promise(executor);
    EXPECT_TRUE(promise.setValue(1));
    EXPECT_FALSE(promise.setValue(2));
    EXPECT_FALSE(promise.setError(std::make_exception_ptr(std::runtime_error("late"))));
    int seen = 0;
    promise.future().whenComplete([&](const Outcome<int>& outcome) { seen = outcome.value(); });
    // Listening to a future that is already settled also goes through the queue, so the callback
    // has not run yet here.
    EXPECT_EQ(seen, 0);
    executor.runUntilIdle();
    EXPECT_EQ(seen, 1);
}

TEST(FutureTest, ThenChainsValuesFlattensFuturesAndPassesErrorsThrough) {
    ManualExecutor executor;
    Promise<int> source(executor);
    Promise<std::string> inner(executor);
    bool skipped = true;

    // The second step returns a future of its own, and the chain takes on that future's result
    // instead of nesting it. 21 doubles to 42, which is then appended to the inner text.
    auto chained = source.future().then([](int v) { return v * 2; }).then([&](int v) {
        return inner.future().then([v](const std::string& s) { return s + std::to_string(v); });
    });
    // The throw in the first step skips the next one and reaches recover, which turns the error
    // into a value again: "bad value" has 9 characters.
    auto failed =
        source.future()
            .then([](int) -> int { throw std::runtime_error("bad value"); })
            .then([&](int v) {
                skipped = false;
                return v;
            })
            .recover([](std::exception_ptr e) { return static_cast<int>(errorText(e).size()); });

    source.setValue(21);
    executor.runUntilIdle();
    // The source is settled, but the chain still waits for the inner future.
    EXPECT_FALSE(chained.isReady());
    inner.setValue("answer ");
    executor.runUntilIdle();
    ASSERT_TRUE(chained.isReady());
    EXPECT_EQ(chained.peek()->value(), "answer 42");
    ASSERT_TRUE(failed.isReady());
    EXPECT_EQ(failed.peek()->value(), 9);
    EXPECT_TRUE(skipped);
}

TEST(FutureTest, VoidFuturesChain) {
    ManualExecutor executor;
    Promise<void> promise(executor);
    int calls = 0;
    auto next = promise.future().then([&] { ++calls; });
    promise.setValue();
    executor.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(next.peek()->hasValue());
}

TEST(FutureTest, WithTimeoutTakesWhicheverComesFirst) {
    ManualExecutor executor;
    Promise<int> slow(executor);
    Promise<int> quick(executor);
    auto timedOut = toolkit::withTimeout(slow.future(), 2s);
    auto inTime = toolkit::withTimeout(quick.future(), 2s);

    // Stops 1ms short of both deadlines, so quick is settled in time and the last millisecond
    // alone makes slow time out.
    executor.advance(1999ms);
    quick.setValue(7);
    executor.runUntilIdle();
    EXPECT_FALSE(timedOut.isReady());
    EXPECT_EQ(inTime.peek()->value(), 7);

    executor.advance(1ms);
    ASSERT_TRUE(timedOut.isReady());
    EXPECT_FALSE(timedOut.peek()->hasValue());
    EXPECT_THROW(std::rethrow_exception(timedOut.peek()->error()), toolkit::TimeoutError);
    slow.setValue(1);  // too late: the timeout stands
    executor.runUntilIdle();
    EXPECT_FALSE(timedOut.peek()->hasValue());
    // Neither the deadline that was met nor the one that passed leaves a timer behind.
    EXPECT_EQ(executor.pendingTimers(), 0u);
}
