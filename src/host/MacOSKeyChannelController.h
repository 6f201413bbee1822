#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "toolkit/messaging/BinaryMessenger.h"
#include "toolkit/messaging/MethodChannel.h"
#include "toolkit/messaging/MethodCodec.h"

namespace corvane {

class MacOSHotkeyService;

inline constexpr std::string_view kKeyEventChannelName = "corvane_board/macos_native/key_events";

// The key-event channel's host side: answers the App's "listen" and "cancel" and sends every key
// event of the hotkey service back on the same channel name, as one raw message holding a success
// envelope. The window holds it; the channel handler and the event sink hold it weakly.
class MacOSKeyChannelController : public std::enable_shared_from_this<MacOSKeyChannelController> {
  public:
    using SendEvent = std::function<void(toolkit::Bytes message)>;

    // The service must outlive the controller.
    MacOSKeyChannelController(MacOSHotkeyService& service, SendEvent sendEvent);

    void handle(const toolkit::MethodCall& call, const toolkit::PendingReply& reply);

  private:
    MacOSHotkeyService& service_;
    SendEvent sendEvent_;
};

// What the window keeps of the key-event channel: the controller, and the channel so that it can
// remove the call handler when it goes away.
struct KeyEventChannel {
    std::shared_ptr<MacOSKeyChannelController> controller;
    toolkit::MethodChannel control;
};

// Creates the controller and answers the channel's calls on `messenger` through it; once the
// controller is gone the calls are answered "Key channel owner is unavailable.".
KeyEventChannel configureKeyEventChannel(toolkit::BinaryMessenger& messenger,
                                         MacOSHotkeyService& service);

}  // namespace corvane
