#pragma once

#include <functional>

#include "diagnostics/LogFileAppender.h"
#include "toolkit/async/Future.h"

namespace corvane {

// Where the sink's blocking file work runs, so that recording never waits for the disk. The
// returned future settles on the UI executor; work that throws settles it with the error.
class LogFileWorker {
  public:
    using Work = std::function<LogWriteResult()>;

    virtual ~LogFileWorker() = default;
    virtual toolkit::Future<LogWriteResult> run(Work work) = 0;
};

}  // namespace corvane
