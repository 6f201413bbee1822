/*
 * Turns the host's system events into two typed streams, ink samples and input cancellations. Both
 * start from one channel stream, created on first use and kept. Samples go through the shared
 * normaliser in a derived stream that is also kept, while a cancellation chain is built anew on
 * each call. The enabled flag gates the samples alone: cancellations still draw on the channel
 * when it is off.
 */
#include "native/MacOSNativeInputService.h"

#include <string>

#include "native/MacOSNativeChannels.h"

namespace corvane {

// An event that is not a map, or whose "type" is missing or not a string, cancels nothing.
std::optional<InputCancelEvent> inputCancellationFromNative(const toolkit::Value& event) {
    const toolkit::Map* map = event.asMap();
    const std::string* type = map != nullptr ? map->get("type").asString() : nullptr;
    if (type == nullptr) {
        return std::nullopt;
    }
    if (*type == "app:deactivated" || *type == "focus:lost") {
        return InputCancelEvent{InputCancelReason::focusLost};
    }
    if (*type == "screen:changed" || *type == "display:changed") {
        return InputCancelEvent{InputCancelReason::displayChanged};
    }
    if (*type == "hold:timeout") {
        return InputCancelEvent{InputCancelReason::timeout};
    }
    return std::nullopt;
}

MacOSNativeInputService::MacOSNativeInputService(toolkit::BinaryMessenger& messenger,
                                                 NativeInputFeatureFlag flag)
    : executor_(&messenger.executor()),
      events_(messenger, std::string(kMacOSNativeSystemEventsChannel)),
      enabled_(flag.enabled),
      normalizer_(std::make_shared<NativeInputEventNormalizer>(flag)) {}

toolkit::Stream<toolkit::Value> MacOSNativeInputService::eventStream() {
    if (!eventStream_) {
        eventStream_ = events_.receiveBroadcastStream();
    }
    return *eventStream_;
}

toolkit::Stream<InkInputSample> MacOSNativeInputService::inkSamples() {
    if (!enabled_) {
        // The closed controller is kept, so later calls hand out the same ended stream.
        if (!switchedOff_) {
            switchedOff_.emplace(*executor_);
            switchedOff_->close();
        }
        return switchedOff_->stream();
    }
    if (!inkSamples_) {
        // The lambda holds its own shared pointer to the normaliser and does not capture this
        // object. A result without a sample becomes nullopt.
        inkSamples_.emplace(*executor_, eventStream(),
                            [normalizer = normalizer_](const toolkit::Value& event) {
                                auto result = normalizer->normalize(event);
                                const InkInputSample* sample = result.sample();
                                return sample != nullptr ? std::optional(*sample) : std::nullopt;
                            });
    }
    return inkSamples_->stream();
}

// The has_value filter must stay ahead of the last step, which dereferences the optional.
toolkit::Stream<InputCancelEvent> MacOSNativeInputService::cancellations() {
    // Straight from the channel's stream, without a stream of its own in between: a cancellation
    // must reach its listeners before a key event the host sent after it (the hold's key-up after
    // "app:deactivated"), and the key events take one posted hop from the channel too.
    return eventStream()
        .map(inputCancellationFromNative)
        .where([](const std::optional<InputCancelEvent>& cancel) { return cancel.has_value(); })
        .map([](const std::optional<InputCancelEvent>& cancel) { return *cancel; });
}

}  // namespace corvane
