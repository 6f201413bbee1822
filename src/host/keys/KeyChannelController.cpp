/*
 * Connects the key-event channel to the hotkey service: a valid listen or cancel goes to the
 * service, and its verdict becomes the reply. Each call gets exactly one reply, whichever way it
 * ends. Events travel separately, through the sink handed over on listen, which encodes them and
 * passes them to sendEvent_.
 */
#include "host/keys/KeyChannelController.h"

#include <optional>
#include <utility>

namespace corvane::host {

namespace {

// A positive integer "subscription"; a boolean or a floating-point number is no subscription.
std::optional<std::int64_t> subscriptionOf(const toolkit::Value& arguments) {
    const toolkit::Map* map = arguments.asMap();
    if (map == nullptr) {
        return std::nullopt;
    }
    const std::int64_t* subscription = map->get("subscription").asInt();
    if (subscription == nullptr || *subscription <= 0) {
        return std::nullopt;
    }
    return *subscription;
}

toolkit::ChannelError channelError(const char* code, const char* message,
                                   toolkit::Value details = {}) {
    return toolkit::ChannelError{code, message, std::move(details)};
}

}  // namespace

KeyChannelController::KeyChannelController(MacOSHotkeyService& service,
                                           std::function<void(toolkit::Bytes)> sendEvent)
    : service_(&service), sendEvent_(std::move(sendEvent)) {}

toolkit::ChannelError KeyChannelController::ownerUnavailable() {
    return channelError("temporarilyUnavailable", "Key channel owner is unavailable.");
}

void KeyChannelController::handle(const toolkit::MethodCall& call,
                                  const toolkit::PendingReply& reply) {
    const bool listen = call.method == "listen";
    if (!listen && call.method != "cancel") {
        reply.notImplemented();
        return;
    }
    const auto subscription = subscriptionOf(call.arguments);
    if (!subscription) {
        // The arguments as received go back, so the caller sees what was refused.
        reply.error(channelError("invalidConfig", "Invalid key subscription.", call.arguments));
        return;
    }
    bool accepted = false;
    if (listen) {
        // The service keeps the sink beyond this call, so the sink holds a weak reference: it does
        // not keep the controller alive, and events after its end are dropped. The controller must
        // be owned by a shared_ptr, or every event would be dropped.
        std::weak_ptr<KeyChannelController> weak = weak_from_this();
        accepted = service_->listenKeys(*subscription, [weak](const toolkit::Map& keyEvent) {
            if (auto self = weak.lock()) {
                self->sendEvent_(toolkit::encodeSuccess(keyEvent));
            }
        });
    } else {
        // A number that is not the current subscription is accepted as well, so a late or repeated
        // cancel is answered with success.
        accepted = service_->cancelKeys(*subscription);
    }
    if (accepted) {
        reply.success();
    } else {
        reply.error(
            channelError("temporarilyUnavailable", "Key subscription changed during control."));
    }
}

}  // namespace corvane::host
