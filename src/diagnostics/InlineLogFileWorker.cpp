/*
 * Posts the work and returns its future at once; a throw is caught inside the job and becomes the
 * future's error.
 */
#include "diagnostics/InlineLogFileWorker.h"

#include <exception>
#include <utility>

namespace corvane {

toolkit::Future<LogWriteResult> InlineLogFileWorker::run(Work work) {
    toolkit::Promise<LogWriteResult> promise(*executor_);
    executor_->post([promise, work = std::move(work)]() mutable {
        try {
            promise.setValue(work());
        } catch (...) {
            promise.setError(std::current_exception());
        }
    });
    return promise.future();
}

}  // namespace corvane
