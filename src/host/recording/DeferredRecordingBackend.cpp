/*
 * Stands in for a recording back-end and runs its loader on the first question or session request.
 * All calls go through backend(), which keeps either the loaded back-end or the reason for its
 * absence, and later calls reuse that result.
 */
#include "host/recording/DeferredRecordingBackend.h"

#include <utility>

namespace corvane::host {

RecordingBackend* DeferredRecordingBackend::backend() const {
    if (loader_) {
        // The loader is emptied before it runs, so it is called once even if it throws, and
        // whatever it captured is released afterwards.
        Loaded loaded = std::exchange(loader_, nullptr)();
        if (auto* backend = std::get_if<std::unique_ptr<RecordingBackend>>(&loaded)) {
            backend_ = std::move(*backend);
        } else {
            failure_ = std::move(std::get<std::string>(loaded));
        }
    }
    return backend_.get();
}

// If the loader gave a null back-end instead of a text, the reason is empty.
RecordingSupport DeferredRecordingBackend::unavailable() const {
    return {.screenCapture = false, .unavailableReason = failure_};
}

RecordingSupport DeferredRecordingBackend::screenSupport() const {
    const RecordingBackend* loaded = backend();
    return loaded != nullptr ? loaded->screenSupport() : unavailable();
}

RecordingSupport DeferredRecordingBackend::support() const {
    const RecordingBackend* loaded = backend();
    return loaded != nullptr ? loaded->support() : unavailable();
}

std::shared_ptr<RecordingSession> DeferredRecordingBackend::createSession(
    const MacOSRecordingStartConfig& config, const PixelRect& display, RecordingHandlers handlers) {
    // Only asked for after support() said that screens can be recorded.
    return backend()->createSession(config, display, std::move(handlers));
}

}  // namespace corvane::host
