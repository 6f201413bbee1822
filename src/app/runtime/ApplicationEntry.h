#pragma once

#include <functional>
#include <memory>

#include "app/runtime/ApplicationStartup.h"
#include "toolkit/async/Task.h"
#include "toolkit/engine/ExitRequester.h"

namespace corvane {

// The process's exit status after a failed start-up, so that whoever launched it (a launcher,
// a session manager, a script) does not take the failure for success.
inline constexpr int kStartFailedExitStatus = 1;

// Runs start-up, then hands the finished bootstrap to `show` (which builds the root view). A
// failure of either would leave an invisible process that holds the single-instance lock, so
// that every later launch only activated it: instead the failure is recorded as
// "app.start_failed", the shut-down is recorded and flushed (bounded like any exit) and the
// exit is requested with kStartFailedExitStatus. Never fails.
toolkit::Task<void> runApplicationEntry(
    std::shared_ptr<ApplicationStartup> startup,
    std::function<void(std::shared_ptr<const AppBootstrap>)> show,
    toolkit::ExitRequester& exitRequester);

}  // namespace corvane
