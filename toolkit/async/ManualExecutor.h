#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "toolkit/async/Executor.h"

namespace toolkit {

// Test executor with virtual time: nothing runs until the test asks. Becomes the thread's current
// executor for its lifetime (restoring the previous one afterwards).
class ManualExecutor final : public Executor {
  public:
    ManualExecutor();
    ~ManualExecutor() override;
    ManualExecutor(const ManualExecutor&) = delete;
    ManualExecutor& operator=(const ManualExecutor&) = delete;

    void post(Job job) override;
    TimerId postDelayed(std::chrono::microseconds delay, Job job) override;
    void cancel(TimerId id) override;
    MonotonicTime now() const override { return now_; }

    // Runs posted jobs (and the jobs they post) until the queue is empty; time stands still.
    // Returns the number of jobs run.
    std::size_t runUntilIdle();
    // Moves virtual time forward, firing due timers in order of due time (ties: order of
    // scheduling), running the queue to idle before and after each one.
    void advance(std::chrono::microseconds by);
    std::size_t pendingTimers() const { return timers_.size(); }

  private:
    using TimerKey = std::pair<MonotonicTime, TimerId>;

    mutable std::mutex queueMutex_;
    std::deque<Job> queue_;
    std::map<TimerKey, Job> timers_;
    std::map<TimerId, TimerKey> timerKeys_;
    TimerId nextTimer_ = 1;
    MonotonicTime now_{0};
    Executor* previous_ = nullptr;
};

}  // namespace toolkit
