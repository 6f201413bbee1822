#pragma once

#include <type_traits>
#include <utility>

#include "toolkit/async/Future.h"

namespace corvane {

// Requests that must run in the order they were made: each step starts only once every earlier
// step has settled, and a step that fails does not hold up the next. UI thread only.
class SerialChain {
  public:
    // The chain starts settled on the thread's executor.
    SerialChain();

    // `step` is any callable giving a future; the answer is the step's own outcome, its error
    // included (a step that throws fails its future).
    template <class F>
    std::invoke_result_t<F&> enqueue(F step) {
        auto link = tail_.then(std::move(step));
        tail_ = settledAfter(link);
        return link;
    }

  private:
    // Settles with nothing once `future` has settled either way.
    template <class T>
    static toolkit::Future<void> settledAfter(const toolkit::Future<T>& future) {
        toolkit::Promise<void> settled(future.executor());
        future.whenComplete([settled](const toolkit::Outcome<T>&) mutable { settled.setValue(); });
        return settled.future();
    }

    toolkit::Future<void> tail_;
};

}  // namespace corvane
