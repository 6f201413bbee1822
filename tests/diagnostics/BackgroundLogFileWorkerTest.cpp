/*
 * Checks that the worker runs its jobs in order on another thread and that their futures settle
 * only when the executor is run. The manual executor lets the test look at the state before and
 * after that step.
 */
#include "diagnostics/BackgroundLogFileWorker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

TEST(BackgroundLogFileWorkerTest, RunsWorkInOrderOffTheCallingThreadAndSettlesOnTheExecutor) {
    toolkit::ManualExecutor executor;
    std::vector<int> order;
    std::thread::id workThread;
    std::optional<toolkit::Future<LogWriteResult>> first;
    std::optional<toolkit::Future<LogWriteResult>> second;
    std::optional<toolkit::Future<LogWriteResult>> third;
    {
        // The jobs write order and workThread without a lock, so the test reads them only after
        // this scope has ended.
        BackgroundLogFileWorker worker(executor);
        first = worker.run([&] {
            workThread = std::this_thread::get_id();
            order.push_back(1);
            return LogWriteResult{};
        });
        second = worker.run([&] {
            order.push_back(2);
            return LogWriteResult{FileOperationError{
                "append to", "/a.log", std::make_error_code(std::errc::no_space_on_device)}};
        });
        third = worker.run([]() -> LogWriteResult { throw std::runtime_error("boom"); });
    }  // the destructor finishes the queued work
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(first->isReady()) << "results arrive only through the executor";

    executor.runUntilIdle();
    ASSERT_TRUE(first->isReady() && second->isReady() && third->isReady());
    // Two levels are checked: a job that returns an error still gives the future a value, whereas
    // one that throws leaves it without any.
    EXPECT_FALSE(first->peek()->value().has_value());
    EXPECT_EQ(second->peek()->value()->path, "/a.log");
    EXPECT_FALSE(third->peek()->hasValue());
}

}  // namespace
}  // namespace corvane
