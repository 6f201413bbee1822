#pragma once

#include <memory>

#include "toolkit/async/Executor.h"

namespace toolkit {

// A one-shot timer that cancels itself when destroyed or restarted, so a callback never outlives
// its owner.
class OneShotTimer {
  public:
    explicit OneShotTimer(Executor& executor) : executor_(&executor) {}
    ~OneShotTimer() { cancel(); }
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    void start(std::chrono::microseconds delay, Job job);
    void cancel();
    bool isActive() const { return id_ != 0; }

  private:
    Executor* executor_;
    TimerId id_ = 0;
};

// Fires every `interval` until cancelled or destroyed; the next tick is scheduled before the
// callback runs, so the callback may cancel the timer.
class PeriodicTimer {
  public:
    explicit PeriodicTimer(Executor& executor) : executor_(&executor) {}
    ~PeriodicTimer() { cancel(); }
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    void start(std::chrono::microseconds interval, Job job);
    void cancel();
    bool isActive() const { return id_ != 0; }

  private:
    void schedule();

    Executor* executor_;
    std::chrono::microseconds interval_{0};
    std::shared_ptr<Job> job_;
    TimerId id_ = 0;
};

}  // namespace toolkit
