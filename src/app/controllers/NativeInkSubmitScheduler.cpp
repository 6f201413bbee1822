/*
 * Limits how often a stroke is submitted and runs a separate delayed re-sync. A refused submission
 * arms a timer, whose callback tells the owner to try again; the timer itself submits nothing.
 * Both timers check the disposed flag when they fire.
 */
#include "app/controllers/NativeInkSubmitScheduler.h"

namespace corvane {

bool NativeInkSubmitScheduler::canSubmitNow() {
    if (disposed_) {
        return false;
    }
    const Instant now = callbacks_.now();
    if (lastSubmitAt_) {
        const Duration elapsed = elapsedBetween(*lastSubmitAt_, now);
        // A clock stepped back counts as no time passed, never as a long wait.
        if (elapsed < kThrottle) {
            if (!throttleTimer_.isActive()) {
                // With 10 ms elapsed the timer runs for 6 ms. With the clock 5 ms back, elapsed is
                // clamped to 0 and it runs for the full 16 ms.
                const Duration remaining = kThrottle - std::max(elapsed, Duration{0});
                throttleTimer_.start(remaining, [this] {
                    if (!disposed_ && callbacks_.onThrottleElapsed) {
                        callbacks_.onThrottleElapsed();
                    }
                });
            }
            return false;
        }
    }
    lastSubmitAt_ = now;
    return true;
}

// Restarts the interval without asking whether it had passed; a throttle timer already armed keeps
// its earlier deadline.
void NativeInkSubmitScheduler::markForcedSubmit() {
    if (!disposed_) {
        lastSubmitAt_ = callbacks_.now();
    }
}

// Forgetting the last submit lets the next canSubmitNow succeed at once.
void NativeInkSubmitScheduler::resetCurrentSubmit() {
    throttleTimer_.cancel();
    lastSubmitAt_.reset();
}

void NativeInkSubmitScheduler::schedule() {
    // Repeated calls do not push the deadline back, so a steady stream of them cannot postpone the
    // re-sync.
    if (disposed_ || resyncTimer_.isActive()) {
        return;
    }
    resyncTimer_.start(kResyncDelay, [this] {
        if (!disposed_ && callbacks_.onResync) {
            callbacks_.onResync();
        }
    });
}

void NativeInkSubmitScheduler::cancel() {
    resyncTimer_.cancel();
}

void NativeInkSubmitScheduler::dispose() {
    disposed_ = true;
    resetCurrentSubmit();
    cancel();
}

}  // namespace corvane
