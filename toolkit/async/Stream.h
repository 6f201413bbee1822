/*
 * Delivers events to any number of listeners through the executor. While open, a controller posts
 * one job per event, and that job walks the listeners in the shared state. A Stream is a copyable
 * function that registers handlers there; map and where wrap that function, and the returned
 * Subscription undoes the registration. The controller and its queued jobs own the state, while
 * streams and subscriptions refer to it weakly, so they may outlive the controller.
 */
#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/async/Executor.h"

namespace toolkit {

// A listener's handle. Cancelling (or destroying the handle) stops further deliveries at once,
// including events already queued.
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~Subscription() { cancel(); }
    // The exchange leaves `other` surely empty, which a plain move of a std::function does not
    // promise; otherwise both handles could cancel.
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            // Assigning over an active handle ends its old subscription first.
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void cancel() {
        // Emptied before the call, so a second cancel, or one made from within the call, finds
        // nothing to do.
        if (auto cancel = std::exchange(cancel_, {})) {
            cancel();
        }
    }
    // Tells whether this handle still has a cancel to run, not whether the stream is open: it
    // stays true after the done event.
    bool isActive() const { return static_cast<bool>(cancel_); }

  private:
    std::function<void()> cancel_;
};

// Any handler may be empty; an event without a matching handler is skipped for that listener.
template <class T>
struct StreamHandlers {
    std::function<void(const T&)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
};

// A broadcast stream: any number of listeners, each receiving the events added while it listens.
template <class T>
class Stream {
  public:
    using ListenFunction = std::function<Subscription(StreamHandlers<T>)>;

    Stream() = default;
    explicit Stream(ListenFunction listen) : listen_(std::move(listen)) {}

    Subscription listen(std::function<void(const T&)> onData,
                        std::function<void(std::exception_ptr)> onError = {},
                        std::function<void()> onDone = {}) const {
        if (!listen_) {
            return Subscription();
        }
        return listen_(StreamHandlers<T>{std::move(onData), std::move(onError), std::move(onDone)});
    }

    // Nothing is subscribed until the mapped stream is listened to, and each listener subscribes
    // to the source separately. `f` therefore runs once per listener: with two of them, one add
    // calls it twice. Errors and done pass through unchanged.
    template <class F>
    auto map(F f) const {
        using U = std::invoke_result_t<F, const T&>;
        // Copies the listen function rather than capturing `this`, so the derived stream may
        // outlive the one it came from.
        auto source = listen_;
        return Stream<U>([source, f](StreamHandlers<U> handlers) {
            if (!source) {
                return Subscription();
            }
            auto onData = handlers.onData;
            return source(StreamHandlers<T>{[f, onData](const T& value) {
                                                if (onData) {
                                                    onData(f(value));
                                                }
                                            },
                                            handlers.onError, handlers.onDone});
        });
    }

    // Built like map(): the predicate runs per listener, and the subscription handed back is the
    // source's own, so cancelling it reaches the source directly.
    template <class P>
    Stream<T> where(P predicate) const {
        auto source = listen_;
        return Stream<T>([source, predicate](StreamHandlers<T> handlers) {
            if (!source) {
                return Subscription();
            }
            auto onData = handlers.onData;
            return source(StreamHandlers<T>{[predicate, onData](const T& value) {
                                                if (onData && predicate(value)) {
                                                    onData(value);
                                                }
                                            },
                                            handlers.onError, handlers.onDone});
        });
    }

  private:
    ListenFunction listen_;
};

// The write side of a broadcast stream. Each added event is delivered in a posted job to the
// listeners present when it runs; `onListen` runs when the first listener arrives and
// `onCancel` when the last one leaves.
template <class T>
class StreamController {
  public:
    StreamController() : StreamController(Executor::requireCurrent()) {}
    explicit StreamController(Executor& executor) : state_(std::make_shared<State>(&executor)) {}

    // The hooks are stored in the shared state, so one that captures a copy of the controller
    // would make the state own itself and never be freed.
    void setOnListen(std::function<void()> hook) { state_->onListen = std::move(hook); }
    void setOnCancel(std::function<void()> hook) { state_->onCancel = std::move(hook); }

    Stream<T> stream() const {
        // Held weakly so a stream kept around does not keep the state alive; once that is gone,
        // listening gives an inactive subscription.
        std::weak_ptr<State> weak = state_;
        return Stream<T>([weak](StreamHandlers<T> handlers) {
            auto state = weak.lock();
            if (!state) {
                return Subscription();
            }
            return state->listen(std::move(handlers), state);
        });
    }

    bool hasListener() const { return !state_->listeners.empty(); }

    void add(T value) {
        deliver([value = std::move(value)](const StreamHandlers<T>& handlers) {
            if (handlers.onData) {
                handlers.onData(value);
            }
        });
    }
    void addError(std::exception_ptr error) {
        deliver([error = std::move(error)](const StreamHandlers<T>& handlers) {
            if (handlers.onError) {
                handlers.onError(error);
            }
        });
    }
    // Sends the done event; later adds are ignored.
    void close() {
        if (state_->closed) {
            return;
        }
        deliver(
            [](const StreamHandlers<T>& handlers) {
                if (handlers.onDone) {
                    handlers.onDone();
                }
            },
            /*last=*/true);
        // Set after the delivery is posted, since deliver() drops everything once the stream is
        // closed.
        state_->closed = true;
    }

  private:
    // Shared by the state's list, the subscription and any delivery under way. Cancelling clears
    // `active`, which is how a delivery already walking its own copy of the list learns to skip
    // this listener.
    struct Listener {
        StreamHandlers<T> handlers;
        bool active = true;
    };

    struct State {
        explicit State(Executor* ex) : executor(ex) {}

        Executor* executor;
        std::vector<std::shared_ptr<Listener>> listeners;
        std::function<void()> onListen;
        std::function<void()> onCancel;
        bool closed = false;

        Subscription listen(StreamHandlers<T> handlers, const std::shared_ptr<State>& self) {
            // True from close() on, even while the done job is still queued, so a listener
            // arriving in between gets a done of its own and never joins the list.
            if (closed) {
                // A late listener of a closed stream only learns that it is done.
                executor->post([onDone = handlers.onDone] {
                    if (onDone) {
                        onDone();
                    }
                });
                return Subscription();
            }
            auto listener = std::make_shared<Listener>(Listener{std::move(handlers)});
            listeners.push_back(listener);
            // Runs inside listen(), each time the count goes from none to one. The listener is
            // already in the list, so hasListener() is true within the hook and events it adds
            // will reach this listener.
            if (listeners.size() == 1 && onListen) {
                onListen();
            }
            // A subscription that outlives the state then only clears its listener's flag.
            std::weak_ptr<State> weak = self;
            return Subscription([weak, listener] {
                listener->active = false;
                if (auto state = weak.lock()) {
                    state->remove(listener);
                }
            });
        }

        void remove(const std::shared_ptr<Listener>& listener) {
            const auto found = std::find(listeners.begin(), listeners.end(), listener);
            // The done event has already emptied the list, so a later cancel ends here and does
            // not run onCancel.
            if (found == listeners.end()) {
                return;
            }
            listeners.erase(found);
            if (listeners.empty() && onCancel) {
                onCancel();
            }
        }
    };

    // The job keeps the state alive, so events added just before the controller goes away
    // still arrive.
    template <class Deliver>
    void deliver(Deliver action, bool last = false) {
        if (state_->closed) {
            return;
        }
        state_->executor->post([state = state_, action = std::move(action), last] {
            // Walks a copy because handlers may listen or cancel and so change the list. With A, B
            // and C listening, if A's handler cancels B and adds D, this event reaches A and C; D
            // starts with the next one.
            const auto snapshot = state->listeners;
            for (const auto& listener : snapshot) {
                if (listener->active) {
                    action(listener->handlers);
                }
            }
            if (last) {
                // Done is the final event: listeners are released without a cancel.
                for (const auto& listener : state->listeners) {
                    listener->active = false;
                }
                state->listeners.clear();
            }
        });
    }

    std::shared_ptr<State> state_;
};

}  // namespace toolkit
