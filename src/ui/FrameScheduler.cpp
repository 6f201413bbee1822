#include "ui/FrameScheduler.h"

#include <utility>

namespace corvane {

FrameScheduler::FrameScheduler(toolkit::Executor& executor, Build build)
    : executor_(executor),
      build_(std::move(build)),
      self_(std::make_shared<FrameScheduler*>(this)) {}

FrameScheduler::~FrameScheduler() {
    dispose();
}

void FrameScheduler::scheduleFrame() {
    if (!self_ || framePending_) {
        return;
    }
    framePending_ = true;
    executor_.post([weak = std::weak_ptr<FrameScheduler*>(self_)] {
        if (const auto self = weak.lock()) {
            (*self)->runFrame();
        }
    });
}

void FrameScheduler::addPostFrameCallback(Callback callback) {
    if (!self_) {
        return;
    }
    callbacks_.push_back(std::move(callback));
    if (framePending_ || inFrame_ || callbacksPosted_) {
        return;
    }
    callbacksPosted_ = true;
    executor_.post([weak = std::weak_ptr<FrameScheduler*>(self_)] {
        if (const auto self = weak.lock()) {
            (*self)->callbacksPosted_ = false;
            if (!(*self)->framePending_) {
                (*self)->runCallbacks();
            }
        }
    });
}

void FrameScheduler::runFrame() {
    framePending_ = false;
    inFrame_ = true;
    build_();
    inFrame_ = false;
    if (self_) {
        runCallbacks();
    }
}

void FrameScheduler::runCallbacks() {
    // Callbacks added while these run wait for the next frame (or their own posted job).
    std::vector<Callback> due = std::exchange(callbacks_, {});
    const std::weak_ptr<FrameScheduler*> weak = self_;
    for (Callback& callback : due) {
        if (weak.expired()) {
            return;
        }
        callback();
    }
}

void FrameScheduler::dispose() {
    self_.reset();
    callbacks_.clear();
    framePending_ = false;
}

}  // namespace corvane
