#pragma once

#include <algorithm>

#include <QSemaphore>
#include <QThreadPool>

namespace corvane {

// Runs `work` on this thread and at the same time on the threads of Qt's global pool that are
// free right now (nobody waits for a thread that is busy elsewhere); returns when every run has
// returned. The runs share the work among themselves, so `work` must take its pieces from a
// shared counter and must not throw.
template <class Work>
void runOnFreeThreads(int wantedHelpers, const Work& work) {
    QSemaphore finished;
    int helpers = 0;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int wanted = std::min(wantedHelpers, std::max(pool->maxThreadCount() - 1, 0));
    for (int i = 0; i < wanted; ++i) {
        if (!pool->tryStart([&] {
                work();
                finished.release();
            })) {
            break;
        }
        ++helpers;
    }
    work();
    finished.acquire(helpers);
}

}  // namespace corvane
