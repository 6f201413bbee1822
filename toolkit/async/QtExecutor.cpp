#include "toolkit/async/QtExecutor.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>

namespace toolkit {

QtExecutor::QtExecutor() : previous_(exchangeCurrent(this)) {
    clock_.start();
}

QtExecutor::~QtExecutor() {
    discardPending();
    exchangeCurrent(previous_);
}

void QtExecutor::discardPending() {
    // Every timer, also a cancelled one still waiting for its deferred delete, holds its job.
    timers_.clear();
    const QObjectList timers = context_.children();
    qDeleteAll(timers);
    QCoreApplication::removePostedEvents(&context_, QEvent::MetaCall);
}

void QtExecutor::post(Job job) {
    // QueuedConnection makes this safe from worker threads; the job runs on the context's thread.
    QMetaObject::invokeMethod(
        &context_, [job = std::move(job)]() mutable { runGuarded(job); }, Qt::QueuedConnection);
}

TimerId QtExecutor::postDelayed(std::chrono::microseconds delay, Job job) {
    const TimerId id = nextTimer_++;
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Round up so a timer never fires before its delay.
    const auto millis = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
    timer->setInterval(static_cast<int>(std::clamp<long long>(millis, 0, 0x7fffffff)));
    QObject::connect(timer, &QTimer::timeout, &context_,
                     [this, id, job = std::move(job)]() mutable {
                         const auto found = timers_.find(id);
                         if (found == timers_.end()) {
                             return;
                         }
                         found->second->deleteLater();
                         timers_.erase(found);
                         runGuarded(job);
                     });
    timers_.emplace(id, timer);
    timer->start();
    return id;
}

void QtExecutor::cancel(TimerId id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) {
        return;
    }
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
}

MonotonicTime QtExecutor::now() const {
    return std::chrono::duration_cast<MonotonicTime>(
        std::chrono::nanoseconds(clock_.nsecsElapsed()));
}

}  // namespace toolkit
