/*
 * Sends ink frames one after another: a request marks the queue pending and drains it, and each
 * pass asks for a fresh frame, submits it and hands over the result. Because the frame is prepared
 * inside the pass, changes made while an earlier one was in flight are picked up by the next.
 * Clearing runs beside the queue under its own flag and does not wait for a submission.
 */
#include "app/controllers/NativeInkSubmissionController.h"

#include "toolkit/async/Task.h"

namespace corvane {

// The coroutine takes the queue and the step by value, so its frame owns both while a step is
// suspended, even if the controller is destroyed meanwhile.
struct NativeInkSubmitQueue::Drain {
    static toolkit::Task<void> run(std::shared_ptr<NativeInkSubmitQueue> self, Step step) {
        try {
            while (!self->disposed_ && self->pending_) {
                // Lowered before the step starts, so a request made during the step raises it
                // again and earns another pass. Lowered afterwards, it would wipe out that
                // request.
                self->pending_ = false;
                co_await step();
            }
        } catch (...) {
            self->draining_ = false;
            throw;
        }
        self->draining_ = false;
    }
};

void NativeInkSubmitQueue::markPending() {
    if (!disposed_) {
        pending_ = true;
    }
}

toolkit::Future<void> NativeInkSubmitQueue::drain(Step step) {
    // A caller that finds a drain running gets a ready future, which does not wait for the extra
    // pass its mark causes.
    if (disposed_ || draining_) {
        return toolkit::Future<void>::ready({}, *executor_);
    }
    draining_ = true;
    return Drain::run(shared_from_this(), std::move(step)).future();
}

void NativeInkSubmitQueue::dispose() {
    disposed_ = true;
    pending_ = false;
}

NativeInkSubmissionController::NativeInkSubmissionController(Callbacks callbacks,
                                                             toolkit::Executor& executor)
    : callbacks_(std::move(callbacks)),
      executor_(&executor),
      queue_(std::make_shared<NativeInkSubmitQueue>(executor)) {}

toolkit::Future<void> NativeInkSubmissionController::request(bool defer) {
    if (disposed_) {
        return toolkit::Future<void>::ready({}, *executor_);
    }
    queue_->markPending();
    if (defer) {
        return toolkit::Future<void>::ready({}, *executor_);
    }
    // The queue can outlive the controller, so the step looks it up through the watch on each pass
    // and does nothing once it is gone.
    return queue_->drain([watch = life_.watch()] {
        NativeInkSubmissionController* self = watch.get();
        return self != nullptr
                   ? self->step()
                   : toolkit::Future<void>::ready({}, toolkit::Executor::requireCurrent());
    });
}

toolkit::Future<void> NativeInkSubmissionController::step() {
    std::optional<NativeInkSubmission> submission = callbacks_.prepare();
    if (!submission) {
        return toolkit::Future<void>::ready({}, *executor_);
    }
    return callbacks_.submit(submission->frame)
        .then([watch = life_.watch(),
               onResult = std::move(submission->onResult)](const NativeInkSubmitResult& result) {
            const NativeInkSubmissionController* self = watch.get();
            if (self != nullptr && !self->disposed_ && onResult) {
                onResult(result);
            }
        });
}

toolkit::Future<void> NativeInkSubmissionController::clear() {
    if (disposed_ || clearing_) {
        return toolkit::Future<void>::ready({}, *executor_);
    }
    clearing_ = true;
    toolkit::Promise<void> done(*executor_);
    // One handler serves both a later outcome and a throw from the callback itself, so either way
    // the flag drops and the returned future settles.
    auto settle = [watch = life_.watch(), done](const toolkit::Outcome<void>& outcome) mutable {
        if (NativeInkSubmissionController* self = watch.get()) {
            self->clearing_ = false;
        }
        done.setOutcome(outcome);
    };
    try {
        callbacks_.clear().whenComplete(settle);
    } catch (...) {
        settle(toolkit::Outcome<void>::failure(std::current_exception()));
    }
    return done.future();
}

void NativeInkSubmissionController::dispose() {
    disposed_ = true;
    queue_->dispose();
}

}  // namespace corvane
