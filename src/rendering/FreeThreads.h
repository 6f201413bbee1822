#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QSemaphore>
#include <QThreadPool>

namespace corvane {

// Helpers from the threads of Qt's global pool that are free right now (nobody waits for a thread
// that is busy elsewhere), for one run of some work on this thread and on them at the same time.
//
// Waking a pool thread costs the waker tens of microseconds (a system call, more in a virtual
// machine), and the woken thread starts later still. So this thread wakes only the first helper
// and each helper wakes two more; the helpers are woken when this object is made, so that a caller
// with some steps of its own to take before the work makes it first and has the helpers up by
// then; a helper that is up before the work waits for it, spinning, for at most `kStandby`. A
// helper that comes after this thread ran out of work does not run it at all, so that a small
// piece of work never waits for wake-ups.
class FreeThreads {
  public:
    // How long a helper that is up waits for the work before it goes back to the pool.
    static constexpr std::chrono::microseconds kStandby{2000};

    explicit FreeThreads(int wantedHelpers) : shared_(std::make_shared<Shared>()) {
        QThreadPool* pool = QThreadPool::globalInstance();
        shared_->wanted = std::min(wantedHelpers, std::max(pool->maxThreadCount() - 1, 0));
        if (shared_->wanted > 0) {
            launchNext(shared_);
        }
    }
    FreeThreads(const FreeThreads&) = delete;
    FreeThreads& operator=(const FreeThreads&) = delete;
    // Helpers still waiting for work go back to the pool.
    ~FreeThreads() { close(); }

    // Runs `work` on this thread and on every helper that is up or comes while it runs; returns
    // when every run has returned. The runs share the work among themselves, so `work` must take
    // its pieces from a shared counter and must not throw. At most once.
    template <class Work>
    void run(const Work& work) {
        bool alone = false;
        {
            const std::lock_guard lock(shared_->mutex);
            alone = shared_->phase != Phase::waiting || shared_->wanted == 0;
            if (!alone) {
                shared_->work = [&work] { work(); };
                shared_->phase = Phase::working;
            }
        }
        if (alone) {
            close();
            work();
            return;
        }
        shared_->signal.store(true, std::memory_order_release);
        work();
        const int running = close();
        // Helpers still running are mostly on their last piece: waiting for them without
        // sleeping saves a wake-up, which in a virtual machine costs more than the piece.
        const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (shared_->done.load(std::memory_order_acquire) < running &&
               std::chrono::steady_clock::now() < spinUntil) {
            std::this_thread::yield();
        }
        shared_->finished.acquire(running);
    }

  private:
    enum class Phase : std::uint8_t { waiting, working, closed };
    // Shared with helpers that may start after this object is gone; they never touch `work` then.
    struct Shared {
        std::mutex mutex;
        Phase phase = Phase::waiting;
        int launched = 0;
        int wanted = 0;
        int running = 0;  // helpers that took the work
        // The phase left `waiting`: what helpers waiting for the work spin on.
        std::atomic<bool> signal{false};
        QSemaphore finished;       // released by every helper that ran, when its run returns
        std::atomic<int> done{0};  // the same count, for a short spin before sleeping on it
        std::function<void()> work;
    };

    // Closes the run to helpers that come from now on; returns how many took the work.
    int close() {
        const std::lock_guard lock(shared_->mutex);
        shared_->phase = Phase::closed;
        shared_->signal.store(true, std::memory_order_release);
        return shared_->running;
    }

    static void launchNext(const std::shared_ptr<Shared>& shared) {
        {
            const std::lock_guard lock(shared->mutex);
            if (shared->phase == Phase::closed || shared->launched >= shared->wanted) {
                return;
            }
            ++shared->launched;
        }
        const bool started = QThreadPool::globalInstance()->tryStart([shared] { help(shared); });
        if (!started) {
            const std::lock_guard lock(shared->mutex);
            shared->wanted = shared->launched - 1;  // the pool is busy: no more helpers
        }
    }

    static void help(const std::shared_ptr<Shared>& shared) {
        {
            const std::lock_guard lock(shared->mutex);
            if (shared->phase == Phase::closed) {
                return;
            }
        }
        // Two each: all helpers are up after a few wake-ups, not one after another.
        launchNext(shared);
        launchNext(shared);
        const auto until = std::chrono::steady_clock::now() + kStandby;
        while (!shared->signal.load(std::memory_order_acquire) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        {
            const std::lock_guard lock(shared->mutex);
            if (shared->phase != Phase::working) {
                return;
            }
            ++shared->running;
        }
        shared->work();
        shared->done.fetch_add(1, std::memory_order_release);
        shared->finished.release();
    }

    std::shared_ptr<Shared> shared_;
};

// Runs `work` on this thread and at the same time on the free threads of Qt's global pool (see
// `FreeThreads`); returns when every run has returned.
template <class Work>
void runOnFreeThreads(int wantedHelpers, const Work& work) {
    FreeThreads(wantedHelpers).run(work);
}

}  // namespace corvane
