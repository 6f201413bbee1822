#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "board/InkInputSample.h"
#include "environment/NativeInputFeatureFlag.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

// Why a system event gave no sample.
enum class NativeInputFallbackReason {
    disabled,
    permissionRequired,
    invalidNativeEvent,
    nonInputEvent,
    duplicateNativeEvent,
    timestampOutOfOrder,
};

std::string_view nativeInputFallbackReasonName(NativeInputFallbackReason reason);

// A sample, or why there is none.
class NativeInputNormalizationResult {
  public:
    explicit NativeInputNormalizationResult(InkInputSample sample) : result_(sample) {}
    explicit NativeInputNormalizationResult(NativeInputFallbackReason reason) : result_(reason) {}

    const InkInputSample* sample() const { return std::get_if<InkInputSample>(&result_); }
    std::optional<NativeInputFallbackReason> fallbackReason() const {
        const auto* reason = std::get_if<NativeInputFallbackReason>(&result_);
        return reason != nullptr ? std::optional(*reason) : std::nullopt;
    }

  private:
    std::variant<InkInputSample, NativeInputFallbackReason> result_;
};

// Checks the host's system events and turns its samples into ink input samples, dropping
// repeated and late ones per pointer. Stateful: each event must pass exactly once, however many
// listen to the samples.
class NativeInputEventNormalizer {
  public:
    explicit NativeInputEventNormalizer(NativeInputFeatureFlag featureFlag)
        : featureFlag_(featureFlag) {}

    // The first rule that applies decides: switched off, no input permission, not a readable
    // sample, a repeat (by sequence, or by pointer and time without one), older than the
    // pointer's last sample; else the sample, which then becomes the pointer's last.
    NativeInputNormalizationResult normalize(const toolkit::Value& event);

  private:
    bool isDuplicate(std::int64_t pointerId, std::optional<std::int64_t> sequence,
                     std::int64_t timestampMicros);

    NativeInputFeatureFlag featureFlag_;
    // Only grow: one entry per pointer, one key per sample that came without a sequence.
    std::map<std::int64_t, std::int64_t> lastSequenceByPointer_;
    std::map<std::int64_t, std::int64_t> lastTimestampByPointer_;
    std::set<std::string> seenSampleKeys_;
};

}  // namespace corvane
