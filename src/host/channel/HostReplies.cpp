/*
 * Builds the two envelopes that answer the App: "ok" tells them apart, and the capability word
 * stands beside it in both.
 */
#include "host/channel/HostReplies.h"

#include <utility>

namespace corvane::host {

toolkit::Value successResult(toolkit::Value value, std::string_view capability) {
    return toolkit::Map{{"ok", true}, {"capability", capability}, {"value", std::move(value)}};
}

toolkit::Value failureResult(const HostFailure& failure) {
    // The capability goes in here as well, so the failure map can be read without its envelope.
    toolkit::Map details{{"service", failure.service},
                         {"operation", failure.operation},
                         {"code", failure.code},
                         {"capability", failure.capability},
                         {"recoverable", failure.recoverable},
                         {"message", failure.message}};
    return toolkit::Map{
        {"ok", false}, {"capability", failure.capability}, {"failure", std::move(details)}};
}

}  // namespace corvane::host
