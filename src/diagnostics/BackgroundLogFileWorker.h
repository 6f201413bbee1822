#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "diagnostics/LogFileWorker.h"
#include "toolkit/async/Executor.h"

namespace corvane {

// One background thread that runs file work in order and hands each result back to the UI
// executor with a posted job. The executor must outlive the worker.
class BackgroundLogFileWorker final : public LogFileWorker {
  public:
    explicit BackgroundLogFileWorker(toolkit::Executor& completions);
    // Finishes the work already queued (its results are still posted), then joins the thread.
    ~BackgroundLogFileWorker() override;
    BackgroundLogFileWorker(const BackgroundLogFileWorker&) = delete;
    BackgroundLogFileWorker& operator=(const BackgroundLogFileWorker&) = delete;

    toolkit::Future<LogWriteResult> run(Work work) override;

  private:
    struct Job {
        Work work;
        toolkit::Promise<LogWriteResult> promise;
    };

    void loop();

    toolkit::Executor* completions_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace corvane
