#pragma once

#include "recording/RecordingCapabilities.h"
#include "recording/RecordingStatus.h"
#include "recording/RecordingWords.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

// Readers of the host's recording values. Malformed messages never fail: every key falls back,
// so an empty message reads as a failed status with nothing recorded.

// A status message: an unknown phase reads as failed, an unknown non-empty failure reason as
// unknown; numbers may come as doubles (rounded), times as epoch milliseconds (negative: none).
RecordingStatus readMacOSRecordingStatus(const toolkit::Value& value);
// The same keys without the times.
RecordingResult readMacOSRecordingResult(const toolkit::Value& value);
// A permission word; anything else reads as unsupported.
RecordingPermissionState readMacOSRecordingPermissionState(const toolkit::Value& value);
// Only real booleans count as supported; an unknown overlay policy reads as unsupported.
RecordingCapabilities readMacOSRecordingCapabilities(const toolkit::Value& value);

}  // namespace corvane
