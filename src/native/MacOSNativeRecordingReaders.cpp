/*
 * Converts loosely typed host replies into recording values, with a fallback where a key is
 * missing or has the wrong type. Small helpers handle words, optional texts, durations and flags,
 * and the public readers combine them. The status reader builds on the result reader, so the keys
 * they share are read by the same rules.
 */
#include "native/MacOSNativeRecordingReaders.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "native/MacOSNativeValueMappers.h"

namespace corvane {
namespace {

using toolkit::Map;
using toolkit::Value;

// A value that is not a string becomes an empty word, which sends the name lookups below to their
// fallbacks.
std::string word(const Value& value) {
    const std::string* text = value.asString();
    return text != nullptr ? *text : std::string();
}

// Unlike word(), this keeps an empty string apart from a missing one.
std::optional<std::string> optionalText(const Value& value) {
    const std::string* text = value.asString();
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

// Milliseconds as the model's duration, saturated instead of overflowing.
Duration millisecondsToDuration(std::int64_t milliseconds) {
    std::int64_t micros = 0;
    // 1500 ms becomes 1500000 microseconds. Above 9223372036854775 ms the product no longer fits
    // in 64 bits, and the sign of the input picks the end of the range to return.
    if (__builtin_mul_overflow(milliseconds, std::int64_t{1000}, &micros)) {
        return milliseconds < 0 ? Duration::min() : Duration::max();
    }
    return Duration{micros};
}

// No reason and an unrecognised reason stay distinct: a missing or empty word gives nullopt, while
// an unfamiliar word still shows that a reason was given.
std::optional<RecordingFailureReason> failureReason(const Value& value) {
    const std::string reason = word(value);
    if (reason.empty()) {
        return std::nullopt;
    }
    return recordingFailureReasonFromName(reason).value_or(RecordingFailureReason::unknown);
}

// The number 1 or the text "true" reads as false.
bool flag(const Map& map, std::string_view key) {
    const bool* value = map.get(key).asBool();
    return value != nullptr && *value;
}

}  // namespace

RecordingStatus readMacOSRecordingStatus(const Value& value) {
    const Map map = macOSMapValue(value);
    // Takes the shared fields from the result reader; a change to a fallback there changes
    // statuses too.
    const RecordingResult common = readMacOSRecordingResult(value);
    return RecordingStatus{
        .phase = common.phase,
        .outputPath = common.outputPath,
        .startedAt = macOSDateTimeFromEpochMs(map.get("startedAtEpochMs")),
        .updatedAt = macOSDateTimeFromEpochMs(map.get("updatedAtEpochMs")),
        .elapsed = common.elapsed,
        .bytesWritten = common.bytesWritten,
        .failureReason = common.failureReason,
        .message = common.message,
    };
}

RecordingResult readMacOSRecordingResult(const Value& value) {
    const Map map = macOSMapValue(value);
    // A missing phase and an unfamiliar one both end as failed, so a garbled reply cannot pass for
    // a running recording.
    return RecordingResult{
        .phase = recordingPhaseFromName(word(map.get("phase"))).value_or(RecordingPhase::failed),
        .outputPath = optionalText(map.get("outputPath")),
        .elapsed = millisecondsToDuration(macOSIntValue(map.get("elapsedMs"))),
        .bytesWritten = macOSIntValue(map.get("bytesWritten")),
        .failureReason = failureReason(map.get("failureReason")),
        .message = optionalText(map.get("message")),
    };
}

// The reply is the bare word itself, not a map with a key.
RecordingPermissionState readMacOSRecordingPermissionState(const Value& value) {
    return recordingPermissionStateFromName(word(value))
        .value_or(RecordingPermissionState::unsupported);
}

// Each field falls back by itself, so one malformed entry does not discard the rest.
RecordingCapabilities readMacOSRecordingCapabilities(const Value& value) {
    const Map map = macOSMapValue(value);
    return RecordingCapabilities{
        .screenCaptureSupported = flag(map, "screenCaptureSupported"),
        .systemAudioSupported = flag(map, "systemAudioSupported"),
        .microphoneSupported = flag(map, "microphoneSupported"),
        .overlayCapturePolicy = overlayCapturePolicyFromName(word(map.get("overlayCapturePolicy")))
                                    .value_or(OverlayCapturePolicy::unsupported),
        .supportedContainerFormats = macOSStringListValue(map.get("supportedContainerFormats")),
        .supportedVideoCodecs = macOSStringListValue(map.get("supportedVideoCodecs")),
    };
}

}  // namespace corvane
