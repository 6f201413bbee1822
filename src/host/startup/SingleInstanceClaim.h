#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <variant>

#include "host/startup/BoardInstanceLock.h"
#include "toolkit/async/Executor.h"

namespace corvane::host {

// How long a start that found the lock taken waits for the host that holds it, and the time it
// waits by (real in the host, virtual in tests).
struct RunningHostWait {
    std::chrono::microseconds bound;
    std::chrono::microseconds interval;  // between two asks
    std::function<toolkit::MonotonicTime()> now;
    std::function<void(std::chrono::microseconds)> pause;
};

// Another host holds the lock; `asked` tells whether it answered (and so came to the front).
struct RunningHost {
    bool asked = false;
};

// Takes the lock at `path`, or leaves the running host to the user: a host that holds the lock
// may not be reachable yet (it is still making its window, or two hosts started together), so
// `askRunningHost` is tried until it answers, the lock comes free (that host ended: the lock is
// then this process's) or the wait's bound has passed.
std::variant<BoardInstanceLock, RunningHost, InstanceLockError> claimSingleInstance(
    const std::filesystem::path& path, const std::function<bool()>& askRunningHost,
    const RunningHostWait& wait);

}  // namespace corvane::host
