#pragma once

#include <functional>

#include "toolkit/async/Future.h"

namespace corvane {

// Host requests that must reach the host in the order they were made: each step starts only
// once every earlier step has settled, and a step that fails does not hold up the next. UI
// thread only.
class SerialChain {
  public:
    using Step = std::function<toolkit::Future<bool>()>;

    // The chain starts settled on the thread's executor.
    SerialChain();

    // The step's own outcome, its error included (a step that throws fails its future).
    toolkit::Future<bool> enqueue(Step step);

  private:
    toolkit::Future<void> tail_;
};

}  // namespace corvane
