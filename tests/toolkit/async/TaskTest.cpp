/*
 * Follows coroutine tasks from their first line to their result, their error or their destruction
 * while still waiting. Each task runs inside the call that starts it up to its first unsettled
 * await. Settling the awaited promise then queues the resumption on the executor, and destroying
 * that promise unsettled releases the waiting frames instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/ManualExecutor.h"
#include "toolkit/async/Task.h"

using toolkit::Future;
using toolkit::ManualExecutor;
using toolkit::Promise;
using toolkit::Task;

namespace {

// The frame keeps a reference to log, not a copy, so the caller's vector has to outlive the
// suspended task.
Task<int> addOne(Future<int> input, std::vector<std::string>& log) {
    log.push_back("started");
    const int value = co_await input;
    log.push_back("resumed");
    co_return value + 1;
}

Task<std::string> describe(Future<int> input, std::vector<std::string>& log) {
    try {
        // An error that ends the inner task is thrown again at this co_await, so the ordinary
        // catch below sees it.
        const int value = co_await addOne(input, log);
        co_return "value " + std::to_string(value);
    } catch (const std::exception& e) {
        co_return std::string("error ") + e.what();
    }
}

Task<void> failAfter(Future<int> input) {
    co_await input;
    throw std::runtime_error("task failed");
}

// Placed as a local in a coroutine, it reports when the frame is destroyed, even if the body never
// got past its await.
struct DestructionFlag {
    bool* destroyed;
    ~DestructionFlag() { *destroyed = true; }
};

Task<void> waitForever(Promise<int>& source, bool* destroyed) {
    DestructionFlag flag{destroyed};
    co_await source.future();
}

// Takes a pointer to two flags: the first is for this frame, the second is passed on to the inner
// one.
Task<void> awaitInnerTask(Promise<int>& source, bool* destroyed) {
    DestructionFlag flag{destroyed};
    co_await waitForever(source, destroyed + 1);
}

}  // namespace

TEST(TaskTest, RunsEagerlyUntilTheFirstAwaitAndResumesAsAPostedJob) {
    ManualExecutor executor;
    Promise<int> input(executor);
    std::vector<std::string> log;
    Future<std::string> result = describe(input.future(), log);
    EXPECT_EQ(log, std::vector<std::string>{"started"});
    input.setValue(41);
    // Settling the input has not resumed the task yet; that takes a run of the executor.
    EXPECT_EQ(log.size(), 1u);
    executor.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"started", "resumed"}));
    EXPECT_EQ(result.peek()->value(), "value 42");
}

TEST(TaskTest, ErrorsPropagateThroughCoAwaitAndIntoTheFuture) {
    ManualExecutor executor;
    Promise<int> input(executor);
    std::vector<std::string> log;
    Future<std::string> caught = describe(input.future(), log);
    // Both tasks wait on the same input, so one error has to reach each of them.
    Future<void> uncaught = failAfter(input.future());
    input.setError(std::make_exception_ptr(std::runtime_error("no input")));
    executor.runUntilIdle();
    EXPECT_EQ(caught.peek()->value(), "error no input");
    ASSERT_TRUE(uncaught.isReady());
    EXPECT_FALSE(uncaught.peek()->hasValue());
}

TEST(TaskTest, AFrameWaitingOnAnAbandonedFutureIsDestroyedNotLeaked) {
    bool destroyed = false;
    {
        ManualExecutor executor;
        auto input = std::make_unique<Promise<int>>(executor);
        Future<void> pending = waitForever(*input, &destroyed);
        EXPECT_FALSE(destroyed);
        input.reset();  // nobody can settle the awaited future any more
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(pending.isReady());
    }
}

TEST(TaskTest, FramesAwaitingATaskTemporaryAreReleasedWithTheAbandonedFuture) {
    bool destroyed[2] = {false, false};  // the outer frame, the inner frame
    {
        ManualExecutor executor;
        auto input = std::make_unique<Promise<int>>(executor);
        Future<void> pending = awaitInnerTask(*input, destroyed);
        // Nothing else can settle the input, so the inner frame is released, and with it the outer
        // frame that was waiting for it.
        input.reset();
        EXPECT_TRUE(destroyed[1]);
        EXPECT_TRUE(destroyed[0]);
        EXPECT_FALSE(pending.isReady());
    }
}
