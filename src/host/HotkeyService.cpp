/*
 * Stores one subscription with its sink and drops them together; nothing here calls the sink.
 */
#include "host/HotkeyService.h"

#include <utility>

namespace corvane::host {

bool IdleHotkeyService::listenKeys(std::int64_t subscription, KeyEventSink sink) {
    if (subscription <= 0) {
        return false;
    }
    // For a repeated subscription the sink passed in is discarded and the first one stays.
    if (subscription_ != subscription) {
        subscription_ = subscription;
        sink_ = std::move(sink);
    }
    return true;
}

bool IdleHotkeyService::cancelKeys(std::int64_t subscription) {
    if (subscription <= 0) {
        return false;
    }
    if (subscription_ == subscription) {
        subscription_.reset();
        sink_ = nullptr;
    }
    return true;
}

void IdleHotkeyService::shutDown() {
    subscription_.reset();
    sink_ = nullptr;
}

}  // namespace corvane::host
