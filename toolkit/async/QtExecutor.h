#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <unordered_map>

#include "toolkit/async/Executor.h"

namespace toolkit {

// Production executor: jobs are queued events on the Qt event loop of the thread that creates it
// (the UI thread). Becomes that thread's current executor for its lifetime.
class QtExecutor final : public Executor {
  public:
    QtExecutor();
    ~QtExecutor() override;
    QtExecutor(const QtExecutor&) = delete;
    QtExecutor& operator=(const QtExecutor&) = delete;

    void post(Job job) override;
    TimerId postDelayed(std::chrono::microseconds delay, Job job) override;
    void cancel(TimerId id) override;
    MonotonicTime now() const override;

    // Destroys every queued job and pending timer without running it; whatever the jobs hold
    // goes now, not when the executor does.
    void discardPending();

  private:
    QObject context_;
    QElapsedTimer clock_;
    std::unordered_map<TimerId, QTimer*> timers_;
    TimerId nextTimer_ = 1;
    Executor* previous_ = nullptr;
};

}  // namespace toolkit
