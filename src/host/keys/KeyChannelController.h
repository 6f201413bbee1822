#pragma once

#include <functional>
#include <memory>

#include "host/keys/MacOSHotkeyService.h"
#include "toolkit/messaging/MethodChannel.h"

namespace corvane::host {

// Answers the App's "listen" and "cancel" on the key-event channel and sends each key event
// back on the same channel name as one encoded success envelope of its map.
class KeyChannelController : public std::enable_shared_from_this<KeyChannelController> {
  public:
    // `sendEvent` sends encoded bytes as one raw message on the key-event channel.
    KeyChannelController(MacOSHotkeyService& service,
                         std::function<void(toolkit::Bytes)> sendEvent);

    void handle(const toolkit::MethodCall& call, const toolkit::PendingReply& reply);

    // The answer when the controller is gone.
    static toolkit::ChannelError ownerUnavailable();

  private:
    MacOSHotkeyService* service_;
    std::function<void(toolkit::Bytes)> sendEvent_;
};

}  // namespace corvane::host
