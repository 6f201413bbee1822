#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>

namespace toolkit {

using Job = std::function<void()>;
using TimerId = std::uint64_t;
// Monotonic time since an arbitrary origin; virtual in tests.
using MonotonicTime = std::chrono::microseconds;

// The single UI thread's run queue. Every continuation, message delivery and stream event is one
// job posted here, so no code ever runs inside the call that triggered it.
class Executor {
  public:
    virtual ~Executor() = default;

    // FIFO; safe to call from any thread (worker threads hand results back this way).
    virtual void post(Job job) = 0;
    // UI thread only. The job runs once, no earlier than `delay` from now, unless cancelled.
    virtual TimerId postDelayed(std::chrono::microseconds delay, Job job) = 0;
    // Cancelling an unknown, fired or already cancelled timer is a no-op.
    virtual void cancel(TimerId id) = 0;
    virtual MonotonicTime now() const = 0;

    // The executor that runs this thread's jobs, or nullptr before one exists.
    static Executor* current();
    // The current executor; a program error (terminates) when the thread has none.
    static Executor& requireCurrent();

    // Receives anything a job throws; the default prints to stderr. Jobs never let an exception
    // reach the event loop.
    static void setUncaughtHandler(std::function<void(std::exception_ptr)> handler);

  protected:
    static void runGuarded(Job& job) noexcept;
    static Executor* exchangeCurrent(Executor* executor);
};

}  // namespace toolkit
