#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "native/MacOSNativeContractReaders.h"
#include "platform/ChannelValue.h"
#include "platform/NativeServiceFailure.h"
#include "platform/PlatformCallResult.h"
#include "platform/PlatformWords.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

// Turns the raw "value" of a success reply into the call's value type.
template <class T>
using MacOSNativeDecoder = std::function<T(const toolkit::Value&)>;

// The read form of a failure map. Its "capability" key is not read: a result's capability is
// always the envelope's.
struct MacOSNativeFailureDto {
    PlatformServiceKind service = PlatformServiceKind::overlayWindow;
    std::string operation;
    NativeFailureCode code = NativeFailureCode::unexpected;
    bool recoverable = true;
    std::optional<std::string> message;

    // Missing keys read as {overlayWindow, "unknown", unexpected, recoverable, no message}.
    static MacOSNativeFailureDto fromObject(const toolkit::Value& object);
    NativeServiceFailure toNativeServiceFailure() const;
};

// The read form of one reply envelope: {"ok", "capability", "value"} or
// {"ok": false, "capability", "failure": {...}}.
template <class T>
struct MacOSNativeResultDto {
    using Value = typename PlatformCallResult<T>::Value;

    bool ok = false;
    CapabilityState capability = CapabilityState::degraded;
    std::optional<Value> value;
    std::optional<MacOSNativeFailureDto> failure;

    // Never fails on the shape of the reply: a reply that is not a map reads as an empty one (a
    // failure with the defaults above). Only `decode` may throw, and that passes on.
    static MacOSNativeResultDto fromObject(const toolkit::Value& reply,
                                           const MacOSNativeDecoder<T>& decode) {
        const toolkit::Map& map = channel_value::mapOrEmpty(reply);
        MacOSNativeResultDto dto;
        // Lenient on purpose: 1, "true" and "TRUE" all count; a missing "ok" is a failure.
        dto.ok = macos_contract::readBool(map, "ok", false);
        dto.capability = capabilityStateFromName(macos_contract::readString(map, "capability"));
        if (dto.ok) {
            if constexpr (std::is_void_v<T>) {
                // A call without a value type does not read "value".
            } else {
                dto.value.emplace(decode(map.get("value")));
            }
            return dto;
        }
        const toolkit::Value& failure = map.get("failure");
        dto.failure = MacOSNativeFailureDto::fromObject(failure.isNull() ? reply : failure);
        return dto;
    }

    PlatformCallResult<T> toPlatformCallResult() const {
        if (ok && !failure) {
            return value ? PlatformCallResult<T>::success(*value, capability)
                         : PlatformCallResult<T>::successWithoutValue(capability);
        }
        const MacOSNativeFailureDto read = failure.value_or(MacOSNativeFailureDto{});
        return PlatformCallResult<T>::failed(read.toNativeServiceFailure(), capability);
    }
};

}  // namespace corvane
