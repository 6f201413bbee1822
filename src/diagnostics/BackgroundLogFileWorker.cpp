#include "diagnostics/BackgroundLogFileWorker.h"

#include <exception>
#include <optional>
#include <utility>

namespace corvane {

BackgroundLogFileWorker::BackgroundLogFileWorker(toolkit::Executor& completions)
    : completions_(&completions), thread_([this] { loop(); }) {}

BackgroundLogFileWorker::~BackgroundLogFileWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

toolkit::Future<LogWriteResult> BackgroundLogFileWorker::run(Work work) {
    // The promise is made here, on the UI thread; only the posted job settles it.
    toolkit::Promise<LogWriteResult> promise(*completions_);
    auto future = promise.future();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(work), std::move(promise)});
    }
    wake_.notify_one();
    return future;
}

void BackgroundLogFileWorker::loop() {
    for (;;) {
        // A Promise is never default-made here: that would look for this thread's executor.
        std::optional<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            job.emplace(std::move(queue_.front()));
            queue_.pop_front();
        }
        LogWriteResult result;
        std::exception_ptr error;
        try {
            result = job->work();
        } catch (...) {
            error = std::current_exception();
        }
        job->work = nullptr;  // release what the work holds here, not on the UI thread later
        completions_->post(
            [promise = std::move(job->promise), result = std::move(result), error]() mutable {
                if (error) {
                    promise.setError(error);
                } else {
                    promise.setValue(std::move(result));
                }
            });
    }
}

}  // namespace corvane
