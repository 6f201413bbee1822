/*
 * Remembers which executor each thread is running on and stops job exceptions from escaping into
 * the event loop. An executor swaps itself into its thread's slot while it lives and runs its jobs
 * through runGuarded, which hands whatever a job throws to one handler shared by all threads, or
 * to stderr when none is set.
 */
#include "toolkit/async/Executor.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace toolkit {
namespace {

thread_local Executor* currentExecutor = nullptr;

std::function<void(std::exception_ptr)>& uncaughtHandler() {
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}

void reportToStderr(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane: uncaught exception in a posted task: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "corvane: uncaught non-standard exception in a posted task\n");
    }
}

}  // namespace

Executor* Executor::current() {
    return currentExecutor;
}

Executor& Executor::requireCurrent() {
    if (currentExecutor == nullptr) {
        std::fprintf(stderr, "corvane: no executor on this thread\n");
        std::terminate();
    }
    return *currentExecutor;
}

Executor* Executor::exchangeCurrent(Executor* executor) {
    // Returns the previous executor so that nested ones can put it back, innermost first.
    return std::exchange(currentExecutor, executor);
}

void Executor::setUncaughtHandler(std::function<void(std::exception_ptr)> handler) {
    uncaughtHandler() = std::move(handler);
}

void Executor::runGuarded(Job& job) noexcept {
    try {
        job();
    } catch (...) {
        auto error = std::current_exception();
        // The handler may throw too, and leaving a noexcept function would end the process; its
        // exception is then printed in place of the job's.
        try {
            if (uncaughtHandler()) {
                uncaughtHandler()(error);
            } else {
                reportToStderr(error);
            }
        } catch (...) {
            reportToStderr(std::current_exception());
        }
    }
}

}  // namespace toolkit
