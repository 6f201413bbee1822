/*
 * Passes one informational lifecycle event to the logger, stamped with the caller's time rather
 * than a clock read here; `logger` must be set beforehand.
 */
#include "app/runtime/AppBootstrap.h"

namespace corvane {

void AppBootstrap::recordAppStart(Instant now) const {
    DiagnosticProperties properties;
    properties.emplace("storagePolicyVersion", LocalFirstStoragePolicy::version());
    properties.emplace("logProfile", logProfileName(logDiagnostics.profile));
    logger->record(DiagnosticEvent::info(DiagnosticCategory::appLifecycle, "app.start",
                                         std::move(properties), now));
}

}  // namespace corvane
