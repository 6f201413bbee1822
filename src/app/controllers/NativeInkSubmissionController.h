#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/controllers/NativeInkFrame.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Future.h"
#include "toolkit/async/Lifeline.h"

namespace corvane {

// Runs one step at a time: requests that arrive while a step runs only mark the queue pending,
// so any number of them cause exactly one more step. UI thread only.
class NativeInkSubmitQueue : public std::enable_shared_from_this<NativeInkSubmitQueue> {
  public:
    using Step = std::function<toolkit::Future<void>()>;

    explicit NativeInkSubmitQueue(toolkit::Executor& executor) : executor_(&executor) {}

    void markPending();
    // Runs `step` while pending; settles at once when disposed or already draining. A step's
    // error ends the drain (the queue can drain again) and fails the future.
    toolkit::Future<void> drain(Step step);
    void dispose();

    bool pending() const { return pending_; }
    bool draining() const { return draining_; }
    bool disposed() const { return disposed_; }

  private:
    struct Drain;

    toolkit::Executor* executor_;
    bool pending_ = false;
    bool draining_ = false;
    bool disposed_ = false;
};

// A frame to submit and who takes its result.
struct NativeInkSubmission {
    NativeInkFrame frame;
    std::function<void(const NativeInkSubmitResult&)> onResult;
};

// Keeps at most one native ink submission in flight and coalesces the requests made meanwhile
// into one more. After dispose nothing is prepared and no result is handed back.
class NativeInkSubmissionController {
  public:
    struct Callbacks {
        std::function<toolkit::Future<void>()> clear;
        // The frame to send now, or none when there is nothing to send.
        std::function<std::optional<NativeInkSubmission>()> prepare;
        std::function<toolkit::Future<NativeInkSubmitResult>(const NativeInkFrame&)> submit;
    };

    NativeInkSubmissionController(Callbacks callbacks, toolkit::Executor& executor);

    // A deferred request only leaves the queue pending for the next drain.
    toolkit::Future<void> request(bool defer = false);
    // Settles at once while a clear runs or after dispose.
    toolkit::Future<void> clear();
    void dispose();

    bool clearing() const { return clearing_; }
    const NativeInkSubmitQueue& queue() const { return *queue_; }

  private:
    toolkit::Future<void> step();

    Callbacks callbacks_;
    toolkit::Executor* executor_;
    std::shared_ptr<NativeInkSubmitQueue> queue_;
    bool clearing_ = false;
    bool disposed_ = false;
    // Answers that come after the controller is gone change nothing; after dispose they still
    // end the clear, and hand no result back.
    toolkit::Lifeline<NativeInkSubmissionController> life_{this};
};

}  // namespace corvane
