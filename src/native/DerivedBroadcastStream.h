#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/async/Executor.h"
#include "toolkit/async/Stream.h"

namespace corvane {

// A broadcast stream of what `transform` makes of each event of a source stream. Unlike
// Stream::map and Stream::where, which run once per listener, the transform runs exactly once per
// event, so it may keep state (a sample normaliser would otherwise accept a sample twice, or
// drop it for the second listener). The source is listened to while this stream has listeners;
// its errors and its end pass through.
template <class S, class T>
class DerivedBroadcastStream {
  public:
    using Transform = std::function<std::optional<T>(const S&)>;

    DerivedBroadcastStream(toolkit::Executor& executor, toolkit::Stream<S> source,
                           Transform transform)
        : state_(std::make_shared<State>(executor, std::move(source), std::move(transform))) {
        std::weak_ptr<State> weak = state_;
        state_->controller.setOnListen([weak] {
            if (auto state = weak.lock()) {
                state->start(weak);
            }
        });
        state_->controller.setOnCancel([weak] {
            if (auto state = weak.lock()) {
                state->upstream.cancel();
            }
        });
    }

    toolkit::Stream<T> stream() const { return state_->controller.stream(); }

  private:
    struct State {
        State(toolkit::Executor& executor, toolkit::Stream<S> sourceStream, Transform change)
            : controller(executor), source(std::move(sourceStream)), transform(std::move(change)) {}

        void start(const std::weak_ptr<State>& weak) {
            upstream = source.listen(
                [weak](const S& event) {
                    if (auto state = weak.lock()) {
                        if (auto derived = state->transform(event)) {
                            state->controller.add(std::move(*derived));
                        }
                    }
                },
                [weak](std::exception_ptr error) {
                    if (auto state = weak.lock()) {
                        state->controller.addError(std::move(error));
                    }
                },
                [weak] {
                    if (auto state = weak.lock()) {
                        state->controller.close();
                    }
                });
        }

        toolkit::StreamController<T> controller;
        toolkit::Stream<S> source;
        Transform transform;
        toolkit::Subscription upstream;
    };

    std::shared_ptr<State> state_;
};

}  // namespace corvane
