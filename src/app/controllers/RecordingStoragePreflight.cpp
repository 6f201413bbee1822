/*
 * Estimates how many bytes a recording will need and compares that with the free space reported
 * for its path. The estimate is plain arithmetic on the configuration, while the free space comes
 * later through a replaceable function, which overHost ties to the recording service.
 */
#include "app/controllers/RecordingStoragePreflight.h"

#include <algorithm>
#include <limits>

namespace corvane {

RecordingStoragePreflight RecordingStoragePreflight::overHost(RecordingService& recording) {
    // The service is captured by reference, so it must outlive this object and its copies.
    return RecordingStoragePreflight([&recording](const std::string& path) {
        return recording.availableBytesForOutputPath(path).then(
            [](const PlatformCallResult<std::int64_t>& answer) -> std::optional<std::int64_t> {
                if (!answer.isSuccess()) {
                    return std::nullopt;
                }
                return answer.value();
            });
    });
}

std::int64_t RecordingStoragePreflight::estimateRequiredBytes(const RecordingConfig& config) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t audioKbps = kAudioTrackKbps * ((config.includeMicrophone ? 1 : 0) +
                                                      (config.includeSystemAudio ? 1 : 0));
    std::int64_t kbps = 0;
    std::int64_t bits = 0;
    std::int64_t required = 0;
    // Example: 8000 kbit/s video with both audio tracks is 8384 kbit/s, over 300 s 2,515,200,000
    // bits or 314,400,000 bytes, and 381,508,864 with the margin.
    if (__builtin_add_overflow(std::max<std::int64_t>(config.videoBitrateKbps, 0), audioKbps,
                               &kbps) ||
        __builtin_mul_overflow(kbps, 1000 * kEstimatedSeconds, &bits)) {
        // With the largest value as the requirement, any smaller amount of free space fails the
        // check as diskFull.
        return kMax;
    }
    // Whole bytes, rounded up.
    const std::int64_t bytes = bits / 8 + (bits % 8 != 0 ? 1 : 0);
    if (__builtin_add_overflow(bytes, kSafetyMarginBytes, &required)) {
        return kMax;
    }
    return required;
}

toolkit::Future<RecordingStoragePreflight::ReportResult> RecordingStoragePreflight::check(
    const RecordingConfig& config) const {
    const std::int64_t required = estimateRequiredBytes(config);
    // The requirement is computed before the wait and captured by value, so the callback does not
    // depend on the caller's config.
    return availableBytes_(config.outputPath)
        .then([required](const std::optional<std::int64_t>& available) {
            // A negative amount is treated as unknown and reported as nativeFailure, so diskFull
            // is kept for a real shortage.
            if (!available || *available < 0) {
                return ReportResult::failed(
                    {RecordingFailureReason::nativeFailure, "Recording storage is unavailable."});
            }
            if (*available < required) {
                return ReportResult::failed({RecordingFailureReason::diskFull,
                                             "Not enough storage for recording preflight."});
            }
            return ReportResult::success({*available, required});
        });
}

}  // namespace corvane
