/*
 * Carries one value or error from a producer to any number of continuations. A Promise and its
 * Futures share one FutureState: the first settle stores the Outcome and posts a job for each
 * waiting callback, and a callback added later is posted straight away. The combinators build on
 * whenComplete, each making a new Promise, settling it from a callback and returning its future.
 * The state has no lock, so settling and subscribing belong on one thread; a worker posts its
 * result to the executor first.
 */
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/async/Executor.h"

namespace toolkit {

template <class T>
class Future;
template <class T>
class Promise;

// Raised into a future by withTimeout when its time limit passes first.
class TimeoutError : public std::runtime_error {
  public:
    TimeoutError() : std::runtime_error("operation timed out") {}
};

namespace detail {
// A void future stores std::monostate, since a variant cannot hold void; this lets Outcome and
// FutureState serve both kinds without a specialization.
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
}

// The settled state of a future: a value or an error.
template <class T>
class Outcome {
  public:
    using Value = detail::Stored<T>;

    static Outcome success(Value value) { return Outcome(std::move(value)); }
    static Outcome failure(std::exception_ptr error) { return Outcome(std::move(error)); }

    bool hasValue() const { return state_.index() == 0; }
    // Check hasValue() first: std::get throws std::bad_variant_access when the other alternative
    // is held. The same goes for error().
    const Value& value() const { return std::get<0>(state_); }
    const std::exception_ptr& error() const { return std::get<1>(state_); }

  private:
    explicit Outcome(Value value) : state_(std::in_place_index<0>, std::move(value)) {}
    explicit Outcome(std::exception_ptr error) : state_(std::in_place_index<1>, std::move(error)) {}

    std::variant<Value, std::exception_ptr> state_;
};

namespace detail {

// Shared by the promise, its futures and the jobs in flight. The executor is not owned and must
// outlive every settle and subscribe. If the state dies unsettled, its callbacks are destroyed
// without running, and no error is raised for them.
template <class T>
struct FutureState {
    explicit FutureState(Executor* ex) : executor(ex) {}

    Executor* executor;
    std::optional<Outcome<T>> outcome;
    std::vector<std::function<void(const Outcome<T>&)>> callbacks;

    // Returns true only for the call that decided the outcome. `self` must be the shared pointer
    // that owns this state.
    bool settle(Outcome<T> result, const std::shared_ptr<FutureState>& self) {
        if (outcome) {
            return false;
        }
        outcome.emplace(std::move(result));
        // Moved out so the settled state no longer owns its callbacks, nor the promises and
        // objects they captured; each is freed once its job is done.
        auto pending = std::move(callbacks);
        callbacks.clear();
        for (auto& callback : pending) {
            // The callback receives a reference into the state, so the job holds `self` to keep
            // the outcome alive until it has run, even if every promise and future is gone by
            // then.
            executor->post([self, callback = std::move(callback)] { callback(*self->outcome); });
        }
        return true;
    }

    void subscribe(std::function<void(const Outcome<T>&)> callback,
                   const std::shared_ptr<FutureState>& self) {
        if (outcome) {
            executor->post([self, callback = std::move(callback)] { callback(*self->outcome); });
        } else {
            callbacks.push_back(std::move(callback));
        }
    }
};

template <class T>
struct IsFuture : std::false_type {};
template <class T>
struct IsFuture<Future<T>> : std::true_type {};

// The type `f` returns: called with const T& in general, with no argument when T is void.
template <class F, class T>
struct ContinuationResult {
    using type = std::invoke_result_t<F, const T&>;
};
template <class F>
struct ContinuationResult<F, void> {
    using type = std::invoke_result_t<F>;
};

// Strips one level of Future: both int and Future<int> give int, while Future<Future<int>> gives
// Future<int>.
template <class R>
struct Unwrap {
    using type = R;
};
template <class R>
struct Unwrap<Future<R>> {
    using type = R;
};

}  // namespace detail

// The write side of a future. Completing twice is ignored (the first outcome wins).
template <class T>
class Promise {
  public:
    Promise() : Promise(Executor::requireCurrent()) {}
    explicit Promise(Executor& executor)
        : state_(std::make_shared<detail::FutureState<T>>(&executor)) {}

    Future<T> future() const { return Future<T>(state_); }

    // U is deduced from the argument and converted to T on the way into the outcome, so
    // Promise<std::string> accepts setValue("x"). The constraint leaves void promises with just
    // the overload that takes no argument.
    template <class U = T>
    requires(!std::is_void_v<U>) bool setValue(U value) {
        return state_->settle(Outcome<T>::success(std::move(value)), state_);
    }
    template <class U = T>
    requires std::is_void_v<U>
    bool setValue() { return state_->settle(Outcome<T>::success({}), state_); }
    bool setError(std::exception_ptr error) {
        return state_->settle(Outcome<T>::failure(std::move(error)), state_);
    }
    bool setOutcome(Outcome<T> outcome) { return state_->settle(std::move(outcome), state_); }

  private:
    std::shared_ptr<detail::FutureState<T>> state_;
};

// The read side: a value or an error arriving later. Every continuation runs as its own posted
// job on the executor, never inside the call that completes the future.
template <class T>
class Future {
  public:
    using ValueType = T;

    static Future ready(detail::Stored<T> value, Executor& executor) {
        Promise<T> promise(executor);
        promise.setOutcome(Outcome<T>::success(std::move(value)));
        return promise.future();
    }
    static Future failed(std::exception_ptr error, Executor& executor) {
        Promise<T> promise(executor);
        promise.setError(std::move(error));
        return promise.future();
    }

    bool isReady() const { return state_->outcome.has_value(); }
    // The outcome when settled, else nullptr.
    const Outcome<T>* peek() const { return state_->outcome ? &*state_->outcome : nullptr; }
    Executor& executor() const { return *state_->executor; }

    void whenComplete(std::function<void(const Outcome<T>&)> callback) const {
        state_->subscribe(std::move(callback), state_);
    }

    // Runs `f` with the value (no argument for Future<void>) and gives a future of its result;
    // a returned future is flattened. Errors skip `f` and pass through; an exception thrown by
    // `f` becomes the error.
    template <class F>
    auto then(F f) const {
        using R = typename detail::ContinuationResult<F, T>::type;
        using U = typename detail::Unwrap<R>::type;
        // The source's callback owns `next`, not the other way round, so dropping the returned
        // future does not stop `f` from running. `f` must be copyable, because std::function
        // stores the callback.
        Promise<U> next(*state_->executor);
        whenComplete([next, f = std::move(f)](const Outcome<T>& outcome) mutable {
            if (!outcome.hasValue()) {
                next.setError(outcome.error());
                return;
            }
            try {
                if constexpr (detail::IsFuture<R>::value) {
                    // `next` stays pending until the inner future settles, then takes over its
                    // value or error. With `f` returning Future<int>, the caller sees a plain
                    // Future<int>, settled at least one job after `f` ran.
                    invoke(f, outcome).whenComplete([next](const Outcome<U>& inner) mutable {
                        next.setOutcome(inner);
                    });
                } else if constexpr (std::is_void_v<R>) {
                    invoke(f, outcome);
                    next.setValue();
                } else {
                    next.setValue(invoke(f, outcome));
                }
            } catch (...) {
                // Catches what `f` throws before it returns; a failure inside a returned future
                // arrives through setOutcome instead.
                next.setError(std::current_exception());
            }
        });
        return next.future();
    }

    // Turns an error into a value (or rethrows to keep it an error).
    template <class F>
    Future<T> recover(F f) const {
        Promise<T> next(*state_->executor);
        whenComplete([next, f = std::move(f)](const Outcome<T>& outcome) mutable {
            if (outcome.hasValue()) {
                next.setOutcome(outcome);
                return;
            }
            try {
                if constexpr (std::is_void_v<T>) {
                    f(outcome.error());
                    next.setValue();
                } else {
                    // The result must convert to T. Unlike then(), a future returned here is not
                    // flattened.
                    next.setValue(f(outcome.error()));
                }
            } catch (...) {
                next.setError(std::current_exception());
            }
        });
        return next.future();
    }

  private:
    friend class Promise<T>;
    explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}

    // `f` gets a const reference into the shared outcome, since other continuations may read the
    // same value; one that needs to own it must copy.
    template <class F>
    static decltype(auto) invoke(F& f, const Outcome<T>& outcome) {
        if constexpr (std::is_void_v<T>) {
            return f();
        } else {
            return f(outcome.value());
        }
    }

    std::shared_ptr<detail::FutureState<T>> state_;
};

// Settles with the source's outcome, or with TimeoutError when `limit` passes first.
template <class T>
Future<T> withTimeout(const Future<T>& source, std::chrono::microseconds limit) {
    Executor& executor = source.executor();
    Promise<T> result(executor);
    // The timer and the source race to settle `result`, and the first wins. With a limit of 50 ms
    // and a source done at 20 ms, the callback cancels the timer; done at 80 ms, the cancel is a
    // no-op and setOutcome is ignored. The source itself is not stopped by a timeout.
    auto timer = std::make_shared<TimerId>(0);
    *timer = executor.postDelayed(
        limit, [result]() mutable { result.setError(std::make_exception_ptr(TimeoutError())); });
    source.whenComplete([result, timer, &executor](const Outcome<T>& outcome) mutable {
        executor.cancel(*timer);
        result.setOutcome(outcome);
    });
    return result.future();
}

}  // namespace toolkit
