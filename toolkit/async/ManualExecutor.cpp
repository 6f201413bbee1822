/*
 * Runs jobs and timers on request against a virtual clock. Posted jobs wait in a mutex-guarded
 * queue, while timers sit in a map ordered by due time and then id, with a second map from id to
 * key so that cancel can find them. Time moves only in advance(), which drains the queue around
 * each timer it fires.
 */
#include "toolkit/async/ManualExecutor.h"

namespace toolkit {

ManualExecutor::ManualExecutor() : previous_(exchangeCurrent(this)) {}

ManualExecutor::~ManualExecutor() {
    exchangeCurrent(previous_);
    // Jobs may own coroutine frames and promises whose destructors post nothing useful now.
    std::deque<Job> leftover;
    {
        // Swapped out under the lock but destroyed after it, because a job's destructor may post
        // and would lock the mutex again.
        std::lock_guard lock(queueMutex_);
        leftover.swap(queue_);
    }
    leftover.clear();
    timers_.clear();
}

void ManualExecutor::post(Job job) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(job));
}

TimerId ManualExecutor::postDelayed(std::chrono::microseconds delay, Job job) {
    const TimerId id = nextTimer_++;
    const TimerKey key{now_ + (delay.count() < 0 ? std::chrono::microseconds{0} : delay), id};
    timers_.emplace(key, std::move(job));
    timerKeys_.emplace(id, key);
    return id;
}

void ManualExecutor::cancel(TimerId id) {
    const auto found = timerKeys_.find(id);
    if (found == timerKeys_.end()) {
        return;
    }
    timers_.erase(found->second);
    timerKeys_.erase(found);
}

std::size_t ManualExecutor::runUntilIdle() {
    std::size_t count = 0;
    for (;;) {
        Job job;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) {
                return count;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        runGuarded(job);
        ++count;
    }
}

void ManualExecutor::advance(std::chrono::microseconds by) {
    const MonotonicTime target = now_ + by;
    runUntilIdle();
    while (!timers_.empty() && timers_.begin()->first.first <= target) {
        auto first = timers_.begin();
        // The clock stops at each due time, so follow-up timers count from there: starting at 0,
        // advance(10) fires a timer due at 4, then one its job scheduled with delay 3 at 7, and
        // ends at 10.
        now_ = first->first.first;
        Job job = std::move(first->second);
        // Both entries go before the job runs, so cancelling its own id from inside is harmless.
        timerKeys_.erase(first->first.second);
        timers_.erase(first);
        runGuarded(job);
        runUntilIdle();
    }
    now_ = target;
    runUntilIdle();
}

}  // namespace toolkit
