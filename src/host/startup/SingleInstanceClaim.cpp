/*
 * Repeats three steps until one settles the claim: try the lock, ask the running host, pause. The
 * lock comes first, so one freed during a pause is taken before anyone is asked again.
 */
#include "host/startup/SingleInstanceClaim.h"

#include <utility>

namespace corvane::host {

std::variant<BoardInstanceLock, RunningHost, InstanceLockError> claimSingleInstance(
    const std::filesystem::path& path, const std::function<bool()>& askRunningHost,
    const RunningHostWait& wait) {
    const toolkit::MonotonicTime deadline = wait.now() + wait.bound;
    while (true) {
        // Opened anew on each try: the file at the path may have changed meanwhile.
        auto opened = BoardInstanceLock::open(path);
        if (auto* error = std::get_if<InstanceLockError>(&opened)) {
            return std::move(*error);
        }
        auto& lock = std::get<BoardInstanceLock>(opened);
        if (lock.acquired()) {
            return std::move(lock);
        }
        if (askRunningHost()) {
            return RunningHost{.asked = true};
        }
        // Checked after the ask, so even a bound of zero gives one try and one ask.
        if (wait.now() >= deadline) {
            return RunningHost{.asked = false};
        }
        wait.pause(wait.interval);
    }
}

}  // namespace corvane::host
