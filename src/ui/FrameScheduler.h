#pragma once

#include <functional>
#include <vector>

#include "toolkit/async/Executor.h"
#include "toolkit/async/Lifeline.h"

namespace corvane {

// The board page's frames. A change of page state asks for a frame; every request made before the
// frame runs is served by that one frame, so a burst of changes rebuilds the views once. Work that
// must see the views as the frame left them (measuring, publishing regions, the latency event) is
// queued to run right after the next frame, each callback once, in the order it was added.
//
// Frames and callbacks run as posted jobs on the UI thread's executor, never inside the call that
// asked for them. After `dispose` nothing more runs, also jobs already posted.
class FrameScheduler {
  public:
    using Build = std::function<void()>;
    using Callback = std::function<void()>;

    FrameScheduler(toolkit::Executor& executor, Build build);
    ~FrameScheduler();
    FrameScheduler(const FrameScheduler&) = delete;
    FrameScheduler& operator=(const FrameScheduler&) = delete;

    // Asks for one frame; nothing more while one is already pending.
    void scheduleFrame();
    // Runs `callback` after the next frame. With no frame pending or running, nothing would
    // bring one, so the callback gets a posted job of its own instead.
    void addPostFrameCallback(Callback callback);

    void dispose();

  private:
    void runFrame();
    void runCallbacks();

    toolkit::Executor& executor_;
    Build build_;
    // Posted jobs watch it, so a job that outlives the scheduler does nothing.
    toolkit::Lifeline<FrameScheduler> life_{this};
    bool framePending_ = false;
    bool inFrame_ = false;
    bool callbacksPosted_ = false;
    std::vector<Callback> callbacks_;
};

}  // namespace corvane
