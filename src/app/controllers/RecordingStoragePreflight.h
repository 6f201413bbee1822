#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "recording/RecordingConfig.h"
#include "recording/RecordingFailure.h"
#include "recording/RecordingService.h"
#include "toolkit/async/Future.h"

namespace corvane {

struct RecordingStoragePreflightReport {
    std::int64_t availableBytes = 0;
    std::int64_t requiredBytes = 0;

    bool operator==(const RecordingStoragePreflightReport&) const = default;
};

// Checks that the volume of a recording's file has room for five minutes of it plus a margin.
class RecordingStoragePreflight {
  public:
    using ReportResult = RecordingTransitionResult<RecordingStoragePreflightReport>;
    // The free bytes of the volume holding a path; none when they cannot be found out.
    using AvailableBytes =
        std::function<toolkit::Future<std::optional<std::int64_t>>(const std::string& path)>;

    static constexpr std::int64_t kEstimatedSeconds = 300;
    static constexpr std::int64_t kSafetyMarginBytes = 67108864;  // 64 MiB
    static constexpr std::int64_t kAudioTrackKbps = 192;

    explicit RecordingStoragePreflight(AvailableBytes availableBytes)
        : availableBytes_(std::move(availableBytes)) {}

    // Over the host's answer for the volume; a failed call counts as unknown.
    static RecordingStoragePreflight overHost(RecordingService& recording);

    // Exactly the required bytes pass.
    toolkit::Future<ReportResult> check(const RecordingConfig& config) const;

    // (video + 192 per audio track) kbit/s for 300 s, rounded up to a byte, plus 64 MiB;
    // saturates instead of overflowing for absurd bit rates, and a negative rate counts as 0.
    static std::int64_t estimateRequiredBytes(const RecordingConfig& config);

  private:
    AvailableBytes availableBytes_;
};

}  // namespace corvane
