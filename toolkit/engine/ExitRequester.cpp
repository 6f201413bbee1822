/*
 * Settles an exit request by walking the hooks one at a time. requestExit() creates the pending
 * promise and posts askFrom(0); each answer either ends the walk with a cancel or moves on to the
 * next id, and finish() resolves the promise and quits if allowed. Later requests share the
 * pending promise.
 */
#include "toolkit/engine/ExitRequester.h"

#include <utility>

namespace toolkit {

ExitRequester::ExitRequester(Executor& executor, std::function<void(int)> quit)
    : executor_(&executor), quit_(std::move(quit)) {}

int ExitRequester::addHook(Hook hook) {
    const int id = nextId_++;
    hooks_.emplace(id, std::move(hook));
    return id;
}

void ExitRequester::removeHook(int id) {
    hooks_.erase(id);
}

Future<ExitResponse> ExitRequester::requestExit(int status) {
    if (pending_) {
        if (pendingStatus_ == 0) {
            pendingStatus_ = status;
        }
        return pending_->future();
    }
    pending_.emplace(*executor_);
    pendingStatus_ = status;
    auto future = pending_->future();
    executor_->post([this] { askFrom(0); });
    return future;
}

void ExitRequester::askFrom(int afterId) {
    // The walk remembers an id, not an iterator, because hooks may come and go while an answer is
    // awaited. With hooks 1, 2 and 4, the one after 2 is 4 even if 2 has been removed; 0 precedes
    // the first id.
    const auto next = hooks_.upper_bound(afterId);
    if (next == hooks_.end()) {
        finish(ExitResponse::exit);
        return;
    }
    const int id = next->first;
    Future<ExitResponse> answer = Future<ExitResponse>::ready(ExitResponse::exit, *executor_);
    try {
        answer = next->second();
    } catch (...) {
        // treated as allowing the exit, like a failed future below
    }
    answer.whenComplete([this, id](const Outcome<ExitResponse>& outcome) {
        if (outcome.hasValue() && outcome.value() == ExitResponse::cancel) {
            finish(ExitResponse::cancel);
        } else {
            askFrom(id);
        }
    });
}

void ExitRequester::finish(ExitResponse response) {
    // The pending state is emptied before the promise resolves, so a request made from then on
    // starts a new round.
    Promise<ExitResponse> promise = std::move(*pending_);
    pending_.reset();
    const int status = std::exchange(pendingStatus_, 0);
    promise.setValue(response);
    if (response == ExitResponse::exit && quit_) {
        quit_(status);
    }
}

}  // namespace toolkit
