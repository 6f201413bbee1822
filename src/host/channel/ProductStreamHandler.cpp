/*
 * Adapts two plain callbacks to the toolkit's stream handler.
 */
#include "host/channel/ProductStreamHandler.h"

#include <utility>

namespace corvane::host {

ProductStreamHandler::ProductStreamHandler(std::function<void(toolkit::EventSink)> onListen,
                                           std::function<void()> onCancel)
    : onListen_(std::move(onListen)), onCancel_(std::move(onCancel)) {}

// The lambdas capture copies of the callbacks, not this object, so the returned handler stays
// usable after the ProductStreamHandler is destroyed. Whatever the callbacks themselves refer to
// must still outlive the handler.
toolkit::StreamHandler ProductStreamHandler::toStreamHandler() const {
    toolkit::StreamHandler handler;
    handler.onListen = [onListen = onListen_](
                           const toolkit::Value&,
                           toolkit::EventSink sink) -> std::optional<toolkit::ChannelError> {
        onListen(std::move(sink));
        return std::nullopt;
    };
    handler.onCancel =
        [onCancel = onCancel_](const toolkit::Value&) -> std::optional<toolkit::ChannelError> {
        onCancel();
        return std::nullopt;
    };
    return handler;
}

}  // namespace corvane::host
