/*
 * Asks the host for its overlay capabilities and turns whatever comes back into one status. A
 * time-out is first rewritten as a failed call result, so it takes the same path as a failure
 * reported by the host: mapped to a status, stored in the shared slot, logged, then handed to the
 * caller. Errors of other types skip that path, leaving the stored status as it was and logging no
 * event.
 */
#include "app/runtime/OverlayCompositorCoordinator.h"

#include <string>
#include <utility>

namespace corvane {

namespace {

using CapabilitiesResult = PlatformCallResult<OverlayCompositorCapabilities>;

// The cast drops the fraction: the default limit of 2 s reads "2000ms", while 1500 microseconds
// would read "1ms". The state given here is what later makes the event a warning and not an error.
CapabilitiesResult timedOut(std::chrono::microseconds limit) {
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    return CapabilitiesResult::failed(
        NativeServiceFailure{PlatformServiceKind::overlayCompositor, "getCapabilities",
                             NativeFailureCode::timeout, true,
                             "Overlay compositor capability check timed out after " +
                                 std::to_string(milliseconds) + "ms."},
        CapabilityState::temporarilyUnavailable);
}

OverlayCompositorStatus statusOf(const CapabilitiesResult& result) {
    if (result.value()) {
        return OverlayCompositorStatus::fromCapabilities(*result.value());
    }
    // Without a value there are no capabilities to read, so a default set is marked unsupported,
    // which makes transparentBoardAvailable come out false.
    OverlayCompositorCapabilities unsupported;
    unsupported.fallbackKind = OverlayCompositorFallbackKind::unsupported;
    const auto& failure = result.failure();
    // The failure and its message are tested separately, since either can be absent. After a
    // time-out the message built in timedOut ends up as the status message.
    unsupported.fallbackReason = OverlayCompositorFallbackReason{
        failure ? std::string(nativeFailureCodeName(failure->code)) : "capabilityUnavailable",
        failure && failure->message ? *failure->message
                                    : "Overlay compositor capability is unavailable."};
    return OverlayCompositorStatus::fromCapabilities(unsupported, result.capability());
}

// Info for the first state (supported), an error for the second (unsupported), a warning for
// every later one.
DiagnosticSeverity severityOf(CapabilityState state) {
    switch (state) {
        case CapabilityState::supported:
            return DiagnosticSeverity::info;
        case CapabilityState::unsupported:
            return DiagnosticSeverity::error;
        default:
            return DiagnosticSeverity::warning;
    }
}

DiagnosticEvent capabilityEvent(const OverlayCompositorStatus& status, Instant now) {
    const OverlayCompositorCapabilities& capabilities = status.capabilities;
    DiagnosticProperties properties;
    properties.emplace("fallbackKind",
                       overlayCompositorFallbackKindName(capabilities.fallbackKind));
    properties.emplace("capability", capabilityStateName(status.capability));
    properties.emplace("supportsDirectComposition", false);
    properties.emplace("supportsPerPixelAlpha", capabilities.supportsPerPixelAlpha);
    properties.emplace("supportsPremultipliedAlpha", capabilities.supportsPremultipliedAlpha);
    properties.emplace("supportsClickThroughRegions", capabilities.supportsClickThroughRegions);
    properties.emplace("transparentBoardAvailable", status.transparentBoardAvailable);
    properties.emplace("highlighterDegraded", status.highlighterDegraded);
    properties.emplace("brushesDegraded", status.brushesDegraded);
    // Both reason keys are left out when there is no reason, so a reader of the event must accept
    // their absence.
    if (capabilities.fallbackReason) {
        properties.emplace("fallbackReasonCode", capabilities.fallbackReason->fallbackReasonCode);
        properties.emplace("fallbackReasonMessage",
                           capabilities.fallbackReason->fallbackReasonMessage);
    }
    return DiagnosticEvent(DiagnosticCategory::overlayCompositor, "overlay_compositor.capability",
                           severityOf(status.capability), now, std::move(properties));
}

}  // namespace

OverlayCompositorCoordinator::OverlayCompositorCoordinator(
    std::shared_ptr<OverlayCompositorService> compositor,
    std::shared_ptr<FilteredDiagnosticLogger> logger, std::chrono::microseconds timeout,
    Clock clock)
    : compositor_(std::move(compositor)),
      logger_(std::move(logger)),
      timeout_(timeout),
      clock_(std::move(clock)) {}

toolkit::Future<OverlayCompositorStatus> OverlayCompositorCoordinator::refreshCapabilities() {
    // Copied to a local so that the time-out handler can capture it without holding this object.
    const auto limit = timeout_;
    // The recovery comes before the last step on purpose: placed after it, a time-out would be
    // neither stored nor logged.
    return toolkit::withTimeout(compositor_->getCapabilities(), limit)
        .recover([limit](const std::exception_ptr& error) -> CapabilitiesResult {
            try {
                // Rethrowing is how the type behind the exception_ptr is found. Only TimeoutError
                // is caught, so another type leaves the handler and fails the future.
                std::rethrow_exception(error);
            } catch (const toolkit::TimeoutError&) {
                return timedOut(limit);
            }
        })
        .then([lastStatus = lastStatus_, logger = logger_,
               clock = clock_](const CapabilitiesResult& result) {
            OverlayCompositorStatus status = statusOf(result);
            *lastStatus = status;
            // The clock is read once the answer is in, so the event carries the time the probe
            // ended, not when it began.
            logger->record(capabilityEvent(status, clock()));
            return status;
        });
}

}  // namespace corvane
