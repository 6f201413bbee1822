#include "ui/FrameScheduler.h"

#include <utility>

namespace corvane {

FrameScheduler::FrameScheduler(toolkit::Executor& executor, Build build)
    : executor_(executor), build_(std::move(build)) {}

FrameScheduler::~FrameScheduler() {
    dispose();
}

void FrameScheduler::scheduleFrame() {
    if (!life_.alive() || framePending_) {
        return;
    }
    framePending_ = true;
    executor_.post([watch = life_.watch()] {
        if (FrameScheduler* self = watch.get()) {
            self->runFrame();
        }
    });
}

void FrameScheduler::addPostFrameCallback(Callback callback) {
    if (!life_.alive()) {
        return;
    }
    callbacks_.push_back(std::move(callback));
    if (framePending_ || inFrame_ || callbacksPosted_) {
        return;
    }
    callbacksPosted_ = true;
    executor_.post([watch = life_.watch()] {
        if (FrameScheduler* self = watch.get()) {
            self->callbacksPosted_ = false;
            if (!self->framePending_) {
                self->runCallbacks();
            }
        }
    });
}

void FrameScheduler::runFrame() {
    framePending_ = false;
    inFrame_ = true;
    build_();
    inFrame_ = false;
    if (life_.alive()) {
        runCallbacks();
    }
}

void FrameScheduler::runCallbacks() {
    // Callbacks added while these run wait for the next frame (or their own posted job).
    std::vector<Callback> due = std::exchange(callbacks_, {});
    // A callback may dispose of the scheduler or destroy it: only the watch may be asked then.
    const auto watch = life_.watch();
    for (Callback& callback : due) {
        if (watch.get() == nullptr) {
            return;
        }
        callback();
    }
}

void FrameScheduler::dispose() {
    life_.end();
    callbacks_.clear();
    framePending_ = false;
}

}  // namespace corvane
