/*
 * Links a method channel to the hotkey service in both directions. Calls arrive through the
 * handler set in configureKeyEventChannel; handle checks the method, then the subscription, asks
 * the service and sends one reply on each path. Events leave through the sink given to listenKeys,
 * which encodes them and hands them to sendEvent_.
 */
#include "host/MacOSKeyChannelController.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "host/MacOSHotkeyService.h"

namespace corvane {

namespace {

toolkit::ChannelError channelError(std::string code, std::string message,
                                   toolkit::Value details = {}) {
    return toolkit::ChannelError{std::move(code), std::move(message), std::move(details)};
}

// A positive integer under "subscription"; booleans and doubles (also whole ones) do not count.
std::optional<std::int64_t> subscriptionArgument(const toolkit::Value& arguments) {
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

}  // namespace

MacOSKeyChannelController::MacOSKeyChannelController(MacOSHotkeyService& service,
                                                     SendEvent sendEvent)
    : service_(service), sendEvent_(std::move(sendEvent)) {}

void MacOSKeyChannelController::handle(const toolkit::MethodCall& call,
                                       const toolkit::PendingReply& reply) {
    // The method is checked before the arguments, so an unknown method gets notImplemented even
    // when its subscription is invalid too.
    const bool listen = call.method == "listen";
    if (!listen && call.method != "cancel") {
        reply.notImplemented();
        return;
    }
    const auto subscription = subscriptionArgument(call.arguments);
    if (!subscription) {
        // The details repeat the arguments, so the caller sees what was refused.
        reply.error(channelError("invalidConfig", "Invalid key subscription.", call.arguments));
        return;
    }
    bool accepted = false;
    if (listen) {
        // weak_from_this yields an empty pointer unless a shared_ptr owns the controller; then
        // lock would fail and events would be dropped. A strong pointer here would let a stored
        // sink keep the controller alive.
        std::weak_ptr<MacOSKeyChannelController> owner = weak_from_this();
        accepted = service_.listenKeys(*subscription, [owner](const KeyEventMessage& event) {
            if (const auto controller = owner.lock()) {
                controller->sendEvent_(toolkit::encodeSuccess(event.toMap()));
            }
        });
    } else {
        accepted = service_.cancelKeys(*subscription);
    }
    if (accepted) {
        reply.success();
    } else {
        reply.error(
            channelError("temporarilyUnavailable", "Key subscription changed during control."));
    }
}

KeyEventChannel configureKeyEventChannel(toolkit::BinaryMessenger& messenger,
                                         MacOSHotkeyService& service) {
    auto controller =
        std::make_shared<MacOSKeyChannelController>(service, [&messenger](toolkit::Bytes message) {
            messenger.send(kKeyEventChannelName, std::move(message));
        });
    toolkit::MethodChannel control(messenger, std::string(kKeyEventChannelName));
    std::weak_ptr<MacOSKeyChannelController> owner = controller;
    control.setCallHandler([owner](toolkit::MethodCall call, toolkit::PendingReply reply) {
        // The locked pointer also keeps the controller alive until handle returns.
        if (const auto alive = owner.lock()) {
            alive->handle(call, reply);
        } else {
            reply.error(
                channelError("temporarilyUnavailable", "Key channel owner is unavailable."));
        }
    });
    // This moves out the only lasting strong reference made here; once the last copy of it is
    // dropped, events stop and calls get the error above.
    return KeyEventChannel{std::move(controller), control};
}

}  // namespace corvane
