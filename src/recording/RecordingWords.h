#pragma once

#include <optional>
#include <string_view>

namespace corvane {

// The words of screen recording. Each travels on the channel by its name; declaration order is
// part of the contract.

enum class RecordingPhase { idle, recording, paused, completed, failed };

enum class RecordingFailureReason {
    unsupported,
    permissionDenied,
    invalidConfig,
    invalidTransition,
    alreadyRecording,
    notRecording,
    saveFailed,
    diskFull,
    nativeFailure,
    unknown,
};

enum class RecordingPermissionState { granted, denied, notDetermined, restricted, unsupported };

// Whether a recording can show the overlay drawn over the screen.
enum class OverlayCapturePolicy { includeOverlay, excludeOverlay, userSelectable, unsupported };

enum class RecordingKnownLimitation { drmProtectedContent, hdrColorConversion };

std::string_view recordingPhaseName(RecordingPhase phase);
std::string_view recordingKnownLimitationName(RecordingKnownLimitation limitation);

// Exact, case-sensitive; nothing for a word that names no value (each reader of the channel
// picks its own fallback).
std::optional<RecordingPhase> recordingPhaseFromName(std::string_view name);
std::optional<RecordingFailureReason> recordingFailureReasonFromName(std::string_view name);
std::optional<RecordingPermissionState> recordingPermissionStateFromName(std::string_view name);
std::optional<OverlayCapturePolicy> overlayCapturePolicyFromName(std::string_view name);

}  // namespace corvane
