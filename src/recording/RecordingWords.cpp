/*
 * Turns the enums of screen recording into words and back through one constant table per enum, so
 * both directions of a phase read the same rows and cannot drift apart. Phases go both ways,
 * limitations are only written out, and failure reasons, permission states and overlay policies
 * are only read in. The functions hold no state and need no order of calls.
 */
#include "recording/RecordingWords.h"

#include "platform/WordTable.h"

namespace corvane {
namespace {

// The number in the table's type is its count of rows, so a value added to the enum needs both a
// row here and a higher count.
constexpr WordTable<RecordingPhase, 5> kPhases({{
    {RecordingPhase::idle, "idle"},
    {RecordingPhase::recording, "recording"},
    {RecordingPhase::paused, "paused"},
    {RecordingPhase::completed, "completed"},
    {RecordingPhase::failed, "failed"},
}});

// The word "unsupported" stands in this table and in those of permissions and policies, so a word
// alone does not tell its enum and each kind has its own lookup.
constexpr WordTable<RecordingFailureReason, 10> kReasons({{
    {RecordingFailureReason::unsupported, "unsupported"},
    {RecordingFailureReason::permissionDenied, "permissionDenied"},
    {RecordingFailureReason::invalidConfig, "invalidConfig"},
    {RecordingFailureReason::invalidTransition, "invalidTransition"},
    {RecordingFailureReason::alreadyRecording, "alreadyRecording"},
    {RecordingFailureReason::notRecording, "notRecording"},
    {RecordingFailureReason::saveFailed, "saveFailed"},
    {RecordingFailureReason::diskFull, "diskFull"},
    {RecordingFailureReason::nativeFailure, "nativeFailure"},
    {RecordingFailureReason::unknown, "unknown"},
}});

constexpr WordTable<RecordingPermissionState, 5> kPermissions({{
    {RecordingPermissionState::granted, "granted"},
    {RecordingPermissionState::denied, "denied"},
    {RecordingPermissionState::notDetermined, "notDetermined"},
    {RecordingPermissionState::restricted, "restricted"},
    {RecordingPermissionState::unsupported, "unsupported"},
}});

constexpr WordTable<OverlayCapturePolicy, 4> kPolicies({{
    {OverlayCapturePolicy::includeOverlay, "includeOverlay"},
    {OverlayCapturePolicy::excludeOverlay, "excludeOverlay"},
    {OverlayCapturePolicy::userSelectable, "userSelectable"},
    {OverlayCapturePolicy::unsupported, "unsupported"},
}});

constexpr WordTable<RecordingKnownLimitation, 2> kLimitations({{
    {RecordingKnownLimitation::drmProtectedContent, "drmProtectedContent"},
    {RecordingKnownLimitation::hdrColorConversion, "hdrColorConversion"},
}});

}  // namespace

std::string_view recordingPhaseName(RecordingPhase phase) {
    return kPhases.name(phase);
}

std::string_view recordingKnownLimitationName(RecordingKnownLimitation limitation) {
    return kLimitations.name(limitation);
}

// For example, "paused" gives RecordingPhase::paused, while "Paused" gives nothing, since case
// counts.
std::optional<RecordingPhase> recordingPhaseFromName(std::string_view name) {
    return kPhases.find(name);
}

std::optional<RecordingFailureReason> recordingFailureReasonFromName(std::string_view name) {
    return kReasons.find(name);
}

// Reads only the permission words: "denied" is found here, while "permissionDenied" is a failure
// reason and gives nothing.
std::optional<RecordingPermissionState> recordingPermissionStateFromName(std::string_view name) {
    return kPermissions.find(name);
}

std::optional<OverlayCapturePolicy> overlayCapturePolicyFromName(std::string_view name) {
    return kPolicies.find(name);
}

}  // namespace corvane
