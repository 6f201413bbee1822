#pragma once

#include <functional>
#include <memory>

#include "app/ApplicationStartup.h"
#include "toolkit/async/Task.h"
#include "toolkit/engine/ExitRequester.h"

namespace corvane {

// Runs start-up, then hands the finished bootstrap to `show` (which builds the root view). A
// failure of either would leave an invisible process that holds the single-instance lock, so
// that every later launch only activated it: instead the failure is recorded as
// "app.start_failed", the shut-down is recorded and flushed (bounded like any exit) and the
// exit is requested. Never fails.
toolkit::Task<void> runApplicationEntry(
    std::shared_ptr<ApplicationStartup> startup,
    std::function<void(std::shared_ptr<const AppBootstrap>)> show,
    toolkit::ExitRequester& exitRequester);

}  // namespace corvane
