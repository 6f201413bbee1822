#pragma once

#include <memory>
#include <optional>

#include "environment/NativeInputFeatureFlag.h"
#include "native/DerivedBroadcastStream.h"
#include "platform/InputService.h"
#include "platform/NativeInputEventNormalizer.h"
#include "toolkit/messaging/BinaryMessenger.h"
#include "toolkit/messaging/EventChannel.h"

namespace corvane {

// The host's system events on "corvane_board/macos_native/system_events": pen and pointer
// samples, the missing input permission, focus loss and screen changes. Both streams share one
// channel stream: one "listen" while either has listeners, one "cancel" when both have none, and
// a channel error reaches the listeners of both.
class MacOSNativeInputService final : public InputService {
  public:
    MacOSNativeInputService(toolkit::BinaryMessenger& messenger, NativeInputFeatureFlag flag);

    // With native input switched off: a stream that ends as soon as it is listened to, without
    // touching the channel. Each event passes the normaliser once, whatever the listeners.
    toolkit::Stream<InkInputSample> inkSamples() override;
    // "app:deactivated" and "focus:lost" are focus lost, "screen:changed" and
    // "display:changed" a display change, "hold:timeout" a timeout; nothing else.
    toolkit::Stream<InputCancelEvent> cancellations() override;

  private:
    toolkit::Stream<toolkit::Value> eventStream();

    toolkit::Executor* executor_;
    toolkit::EventChannel events_;
    bool enabled_;
    std::shared_ptr<NativeInputEventNormalizer> normalizer_;
    std::optional<toolkit::Stream<toolkit::Value>> eventStream_;
    std::optional<DerivedBroadcastStream<toolkit::Value, InkInputSample>> inkSamples_;
    std::optional<toolkit::StreamController<InkInputSample>> switchedOff_;
};

// The cancellation a system event stands for, if any.
std::optional<InputCancelEvent> inputCancellationFromNative(const toolkit::Value& event);

}  // namespace corvane
