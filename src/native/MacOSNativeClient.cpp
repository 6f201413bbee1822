/*
 * Sends method calls to the host over one channel and recognises the answers that are failures. A
 * failure pairs a description for the caller with the capability state it implies. That state
 * comes from a table keyed by the host's error code, with a fallback for codes the table does not
 * hold.
 */
#include "native/MacOSNativeClient.h"

#include "native/MacOSNativeChannels.h"

namespace corvane {
namespace {

struct ErrorCodeRow {
    std::string_view hostCode;
    NativeFailureCode code;
    CapabilityState capability;
};

// How a host error answer reads. A missing handler never arrives as an error code here: the
// link answers it as "not implemented", handled before this table.
constexpr ErrorCodeRow kErrorCodes[] = {
    {"permissionDenied", NativeFailureCode::permissionDenied, CapabilityState::permissionRequired},
    {"unsupported", NativeFailureCode::unsupported, CapabilityState::unsupported},
    {"invalidConfig", NativeFailureCode::invalidConfig, CapabilityState::supported},
    {"diskFull", NativeFailureCode::diskFull, CapabilityState::supported},
    {"saveFailed", NativeFailureCode::saveFailed, CapabilityState::supported},
    {"temporarilyUnavailable", NativeFailureCode::temporarilyUnavailable,
     CapabilityState::temporarilyUnavailable},
    {"unavailable", NativeFailureCode::unavailable, CapabilityState::temporarilyUnavailable},
    {"timeout", NativeFailureCode::timeout, CapabilityState::degraded},
};

}  // namespace

// The messenger is kept by pointer and not owned, so it must outlive this client.
MacOSNativeClient::MacOSNativeClient(toolkit::BinaryMessenger& messenger)
    : messenger_(&messenger), channel_(messenger, std::string(kMacOSNativeMethodChannel)) {}

// Without arguments a default-constructed Value is sent. The map is taken by value so that it can
// be moved into the message.
toolkit::Future<toolkit::MethodResponse> MacOSNativeClient::send(
    std::string_view method, std::optional<toolkit::Map> arguments) const {
    return channel_.invoke(method,
                           arguments ? toolkit::Value(std::move(*arguments)) : toolkit::Value());
}

// None means that the host answered with a result, which is still to be decoded. A missing handler
// is tested first, as it carries no error code to look up.
std::optional<std::pair<NativeServiceFailure, CapabilityState>> MacOSNativeClient::transportFailure(
    const toolkit::MethodResponse& response, const std::string& method,
    PlatformServiceKind service) {
    if (std::holds_alternative<toolkit::NotImplemented>(response)) {
        return std::pair(
            NativeServiceFailure{service, method, NativeFailureCode::unsupported, false,
                                 "No implementation found for method " + method + " on channel " +
                                     std::string(kMacOSNativeMethodChannel) + "."},
            CapabilityState::unsupported);
    }
    const auto* error = std::get_if<toolkit::ChannelError>(&response);
    if (error == nullptr) {
        return std::nullopt;
    }
    // Stays in force for a code missing from the table, so an unknown host error still gives a
    // failure.
    NativeFailureCode code = NativeFailureCode::unexpected;
    CapabilityState capability = CapabilityState::degraded;
    for (const ErrorCodeRow& row : kErrorCodes) {
        if (row.hostCode == error->code) {
            code = row.code;
            capability = row.capability;
            break;
        }
    }
    return std::pair(
        NativeServiceFailure{service, method, code, true, error->message.value_or(error->code)},
        capability);
}

}  // namespace corvane
