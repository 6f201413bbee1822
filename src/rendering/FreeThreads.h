#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QSemaphore>
#include <QThreadPool>

namespace corvane {

// Runs `work` on this thread and at the same time on the threads of Qt's global pool that are
// free right now (nobody waits for a thread that is busy elsewhere); returns when every run has
// returned. The runs share the work among themselves, so `work` must take its pieces from a
// shared counter and must not throw.
//
// Waking a pool thread costs the waker tens of microseconds (a system call, more in a virtual
// machine), and the woken thread starts later still. So this thread wakes only the first helper
// and each helper wakes two more before it works; and a helper that starts after this thread ran
// out of work does not run it at all, so that a small piece of work never waits for wake-ups.
template <class Work>
void runOnFreeThreads(int wantedHelpers, const Work& work) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int wanted = std::min(wantedHelpers, std::max(pool->maxThreadCount() - 1, 0));
    if (wanted <= 0) {
        work();
        return;
    }
    // Shared with helpers that may start after this call returned; they never touch `work` then.
    struct Helpers {
        std::mutex mutex;
        bool closed = false;  // this thread is done: helpers that start now do nothing
        int joined = 0;       // helpers that run `work`
        int launched = 0;
        int wanted = 0;
        QSemaphore finished;       // released by every helper that joined, when its run returns
        std::atomic<int> done{0};  // the same count, for a short spin before sleeping on it
        std::function<void()> work;
    };
    const auto helpers = std::make_shared<Helpers>();
    helpers->wanted = wanted;
    helpers->work = [&work] { work(); };
    const auto launchNext = [](const std::shared_ptr<Helpers>& shared, const auto& self) -> void {
        {
            const std::lock_guard lock(shared->mutex);
            if (shared->closed || shared->launched >= shared->wanted) {
                return;
            }
            ++shared->launched;
        }
        const bool started = QThreadPool::globalInstance()->tryStart([shared, self] {
            {
                const std::lock_guard lock(shared->mutex);
                if (shared->closed) {
                    return;
                }
                ++shared->joined;
            }
            // Two each: all helpers are up after a few wake-ups, not one after another.
            self(shared, self);
            self(shared, self);
            shared->work();
            shared->done.fetch_add(1, std::memory_order_release);
            shared->finished.release();
        });
        if (!started) {
            const std::lock_guard lock(shared->mutex);
            shared->wanted = 0;  // the pool is busy: no more helpers
        }
    };
    launchNext(helpers, launchNext);
    work();
    int joined = 0;
    {
        const std::lock_guard lock(helpers->mutex);
        helpers->closed = true;
        joined = helpers->joined;
    }
    // Helpers still running are mostly on their last piece: waiting for them without sleeping
    // saves a wake-up, which in a virtual machine costs more than the piece.
    const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (helpers->done.load(std::memory_order_acquire) < joined &&
           std::chrono::steady_clock::now() < spinUntil) {
        std::this_thread::yield();
    }
    helpers->finished.acquire(joined);
}

}  // namespace corvane
