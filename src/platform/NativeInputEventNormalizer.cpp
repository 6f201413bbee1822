/*
 * Turns one raw host event into an ink sample or a reason for refusing it. normalize checks the
 * switch and the event type, parses with NativeInputSampleEvent, then compares the sample with
 * what is remembered for its pointer. That memory lasts between calls, so the order of events
 * matters, but pointers do not affect each other.
 */
#include "platform/NativeInputEventNormalizer.h"

#include "platform/ChannelValue.h"
#include "platform/NativeInputSampleEvent.h"
#include "platform/WordTable.h"

namespace corvane {
namespace {

constexpr WordTable<NativeInputFallbackReason, 6> kReasons({{
    {NativeInputFallbackReason::disabled, "disabled"},
    {NativeInputFallbackReason::permissionRequired, "permissionRequired"},
    {NativeInputFallbackReason::invalidNativeEvent, "invalidNativeEvent"},
    {NativeInputFallbackReason::nonInputEvent, "nonInputEvent"},
    {NativeInputFallbackReason::duplicateNativeEvent, "duplicateNativeEvent"},
    {NativeInputFallbackReason::timestampOutOfOrder, "timestampOutOfOrder"},
}});

}  // namespace

std::string_view nativeInputFallbackReasonName(NativeInputFallbackReason reason) {
    return kReasons.name(reason);
}

NativeInputNormalizationResult NativeInputEventNormalizer::normalize(const toolkit::Value& event) {
    using Reason = NativeInputFallbackReason;
    if (!featureFlag_.enabled) {
        return NativeInputNormalizationResult(Reason::disabled);
    }
    const std::string type =
        channel_value::text(channel_value::mapOrEmpty(event).get("type")).value_or("");
    // Must come before parsing, which accepts only "input:sample" and would make this an
    // invalidNativeEvent.
    if (type == "input:permissionRequired") {
        return NativeInputNormalizationResult(Reason::permissionRequired);
    }
    const auto sample = NativeInputSampleEvent::fromObject(event);
    // An "input:sample" without "x" is invalidNativeEvent; an event with another prefix or no type
    // is nonInputEvent.
    if (!sample) {
        return NativeInputNormalizationResult(
            type.starts_with("input:") ? Reason::invalidNativeEvent : Reason::nonInputEvent);
    }
    // Runs before the time check, so a sequenced repeat with an older time is reported as a
    // duplicate.
    if (isDuplicate(sample->pointerId, sample->sequence, sample->timestampMicros)) {
        return NativeInputNormalizationResult(Reason::duplicateNativeEvent);
    }
    const auto last = lastTimestampByPointer_.find(sample->pointerId);
    // Equal times pass: after 2000, a sequenced sample at 2000 is kept and one at 1999 is refused.
    if (last != lastTimestampByPointer_.end() && sample->timestampMicros < last->second) {
        return NativeInputNormalizationResult(Reason::timestampOutOfOrder);
    }
    // Stored only after both checks, so a refused sample does not move the pointer's last sequence
    // or time.
    if (sample->sequence) {
        lastSequenceByPointer_[sample->pointerId] = *sample->sequence;
    }
    lastTimestampByPointer_[sample->pointerId] = sample->timestampMicros;
    return NativeInputNormalizationResult(sample->toInkInputSample());
}

bool NativeInputEventNormalizer::isDuplicate(std::int64_t pointerId,
                                             std::optional<std::int64_t> sequence,
                                             std::int64_t timestampMicros) {
    // After sequence 7, both 7 and 5 are repeats and 8 is new; a pointer's first sequence is not a
    // repeat.
    if (sequence) {
        const auto last = lastSequenceByPointer_.find(pointerId);
        return last != lastSequenceByPointer_.end() && last->second >= *sequence;
    }
    // Remembered whether or not the sample is then accepted.
    return !seenSampleKeys_
                .insert(std::to_string(pointerId) + ":" + std::to_string(timestampMicros))
                .second;
}

}  // namespace corvane
