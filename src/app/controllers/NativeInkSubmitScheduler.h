#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "time/Clock.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Timer.h"

namespace corvane {

// Paces the submissions of the stroke being drawn: at most one per 16 ms, with a single timer
// for the rest of the interval, and a single 120 ms re-sync timer. After dispose no timer fires.
// UI thread only.
class NativeInkSubmitScheduler {
  public:
    static constexpr std::chrono::microseconds kThrottle{16000};
    static constexpr std::chrono::milliseconds kResyncDelay{120};

    struct Callbacks {
        Clock now;
        std::function<void()> onThrottleElapsed;
        std::function<void()> onResync;
    };

    NativeInkSubmitScheduler(Callbacks callbacks, toolkit::Executor& executor)
        : callbacks_(std::move(callbacks)), throttleTimer_(executor), resyncTimer_(executor) {}

    // True (and now is the last submit) when 16 ms have passed since the last submit; otherwise
    // arms the throttle timer for the remaining time, unless it is armed already.
    bool canSubmitNow();
    void markForcedSubmit();
    void resetCurrentSubmit();
    // Arms the re-sync timer unless it is armed already.
    void schedule();
    void cancel();
    void dispose();

    bool throttleArmed() const { return throttleTimer_.isActive(); }

  private:
    Callbacks callbacks_;
    std::optional<Instant> lastSubmitAt_;
    toolkit::OneShotTimer throttleTimer_;
    toolkit::OneShotTimer resyncTimer_;
    bool disposed_ = false;
};

}  // namespace corvane
