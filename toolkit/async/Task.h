#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/async/Future.h"

namespace toolkit {

// A coroutine that starts at once and settles a future with what it returns or throws:
//   Task<int> load() { int n = co_await fetch(); co_return n + 1; }
// The result is available as a Future<T> (task.future()) or by co_await on the task.
// A frame waiting on a future that can no longer settle is released with that future, unless the
// frame itself holds the future (say, as a by-value parameter); then both stay until settled.
template <class T>
class Task;

namespace detail {

// Owns a suspended coroutine frame until it is resumed; a frame whose awaited future is dropped
// without settling is destroyed instead of leaking.
class ResumeHandle {
  public:
    explicit ResumeHandle(std::coroutine_handle<> handle) : handle_(handle) {}
    ~ResumeHandle() {
        if (handle_) {
            handle_.destroy();
        }
    }
    ResumeHandle(const ResumeHandle&) = delete;
    ResumeHandle& operator=(const ResumeHandle&) = delete;
    void resume() { std::exchange(handle_, nullptr).resume(); }

  private:
    std::coroutine_handle<> handle_;
};

template <class T>
struct FutureAwaiter {
    Future<T> future;
    std::optional<Outcome<T>> outcome;

    // Always suspends, so the code after co_await runs as a posted job like any continuation.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // The frame must not own the awaited future: only the future's callback owns the frame,
        // so when nobody can settle the future any more, the frame is released with it.
        Future<T> awaited = std::move(future);
        auto owner = std::make_shared<ResumeHandle>(handle);
        awaited.whenComplete([this, owner](const Outcome<T>& settled) {
            outcome.emplace(settled);
            owner->resume();
        });
    }
    detail::Stored<T> await_resume() {
        if (!outcome->hasValue()) {
            std::rethrow_exception(outcome->error());
        }
        if constexpr (!std::is_void_v<T>) {
            return outcome->value();
        } else {
            return {};
        }
    }
};

template <class T>
struct TaskPromiseBase {
    Promise<T> promise{Executor::requireCurrent()};

    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { promise.setError(std::current_exception()); }
};

template <class T>
struct TaskPromise : TaskPromiseBase<T> {
    Task<T> get_return_object();
    void return_value(T value) { this->promise.setValue(std::move(value)); }
};

template <>
struct TaskPromise<void> : TaskPromiseBase<void> {
    Task<void> get_return_object();
    void return_void() { this->promise.setValue(); }
};

}  // namespace detail

template <class T>
class Task {
  public:
    using promise_type = detail::TaskPromise<T>;

    explicit Task(Future<T> future) : future_(std::move(future)) {}
    const Future<T>& future() const { return future_; }
    // Leaves the task without a future.
    Future<T> takeFuture() && { return std::move(future_); }
    operator Future<T>() const { return future_; }  // NOLINT(google-explicit-constructor)

  private:
    Future<T> future_;
};

template <class T>
Task<T> detail::TaskPromise<T>::get_return_object() {
    return Task<T>(this->promise.future());
}

inline Task<void> detail::TaskPromise<void>::get_return_object() {
    return Task<void>(this->promise.future());
}

template <class T>
detail::FutureAwaiter<T> operator co_await(Future<T> future) {
    return detail::FutureAwaiter<T>{std::move(future), std::nullopt};
}

template <class T>
detail::FutureAwaiter<T> operator co_await(const Task<T>& task) {
    return detail::FutureAwaiter<T>{task.future(), std::nullopt};
}

// `co_await inner()` keeps the Task temporary in the awaiting frame until it resumes; taking
// its future out of the temporary keeps that frame from owning the future it waits on, so both
// frames are still released when the innermost awaited future is abandoned.
template <class T>
detail::FutureAwaiter<T> operator co_await(Task<T>&& task) {
    return detail::FutureAwaiter<T>{std::move(task).takeFuture(), std::nullopt};
}

}  // namespace toolkit
