#pragma once

#include "diagnostics/LogFileWorker.h"
#include "toolkit/async/Executor.h"

namespace corvane {

// Runs the work as a posted job on the executor itself: deterministic, for tests and for
// single-threaded tools. The caller still never waits inside record or flush.
class InlineLogFileWorker final : public LogFileWorker {
  public:
    explicit InlineLogFileWorker(toolkit::Executor& executor) : executor_(&executor) {}

    toolkit::Future<LogWriteResult> run(Work work) override;

  private:
    toolkit::Executor* executor_;
};

}  // namespace corvane
