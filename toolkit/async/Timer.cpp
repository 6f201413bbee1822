/*
 * Both timers keep at most one delayed job on the executor, marked by a non-zero id_, and start()
 * cancels it before posting another. The periodic timer is a chain of single delayed jobs.
 */
#include "toolkit/async/Timer.h"

#include <utility>

namespace toolkit {

void OneShotTimer::start(std::chrono::microseconds delay, Job job) {
    cancel();
    id_ = executor_->postDelayed(delay, [this, job = std::move(job)]() mutable {
        // Cleared before the job runs, so a job that calls start() again keeps the new id.
        id_ = 0;
        job();
    });
}

void OneShotTimer::cancel() {
    if (id_ != 0) {
        executor_->cancel(std::exchange(id_, 0));
    }
}

void PeriodicTimer::start(std::chrono::microseconds interval, Job job) {
    cancel();
    interval_ = interval.count() > 0 ? interval : std::chrono::microseconds{1};
    job_ = std::make_shared<Job>(std::move(job));
    schedule();
}

void PeriodicTimer::schedule() {
    // The captured copy keeps the running job alive when it cancels its own timer and job_ is
    // reset.
    id_ = executor_->postDelayed(interval_, [this, job = job_] {
        schedule();
        (*job)();
    });
}

void PeriodicTimer::cancel() {
    if (id_ != 0) {
        executor_->cancel(std::exchange(id_, 0));
    }
    job_.reset();
}

}  // namespace toolkit
