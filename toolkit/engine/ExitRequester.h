#pragma once

#include <functional>
#include <map>
#include <optional>

#include "toolkit/async/Future.h"

namespace toolkit {

enum class ExitResponse { exit, cancel };

// The platform's exit request with a cancelable answer: every hook is asked and may take its
// time (a log flush, say); the process quits only when all of them allow it. Termination
// signals come through here too.
class ExitRequester {
  public:
    using Hook = std::function<Future<ExitResponse>()>;

    // `quit` ends the process's event loop with the exit status it is given.
    ExitRequester(Executor& executor, std::function<void(int status)> quit);
    ExitRequester(const ExitRequester&) = delete;
    ExitRequester& operator=(const ExitRequester&) = delete;

    int addHook(Hook hook);
    void removeHook(int id);

    // Asks the hooks in the order they were added, one after the other. A hook that fails is
    // taken as allowing the exit, so a broken hook cannot keep the process alive. `status` is
    // the process's exit status when the exit goes ahead: 0 for an ordinary quit, non-zero when
    // the process ends because something failed. A request made while one is being answered
    // joins it; the first non-zero status among them is the one the process ends with, so that
    // a termination signal arriving meanwhile cannot turn a failure into success.
    Future<ExitResponse> requestExit(int status = 0);

  private:
    void askFrom(int afterId);
    void finish(ExitResponse response);

    Executor* executor_;
    std::function<void(int)> quit_;
    std::map<int, Hook> hooks_;
    int nextId_ = 1;
    std::optional<Promise<ExitResponse>> pending_;
    int pendingStatus_ = 0;  // of the pending request; meaningless without one
};

}  // namespace toolkit
