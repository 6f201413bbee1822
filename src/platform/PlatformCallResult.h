#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/NativeServiceFailure.h"
#include "platform/PlatformWords.h"

namespace corvane {

// The answer of every host service call: a failure or a value, and the host's view of the
// service after the call. A success is exactly a result without failure; it may still carry no
// value (always so for PlatformCallResult<void>).
template <class T>
class PlatformCallResult {
  public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    static PlatformCallResult success(Value value, CapabilityState capability) {
        return PlatformCallResult(std::nullopt, std::move(value), capability);
    }
    static PlatformCallResult successWithoutValue(CapabilityState capability) {
        return PlatformCallResult(std::nullopt, std::nullopt, capability);
    }
    static PlatformCallResult failed(NativeServiceFailure failure, CapabilityState capability) {
        return PlatformCallResult(std::move(failure), std::nullopt, capability);
    }

    bool isSuccess() const { return !failure_.has_value(); }
    const std::optional<NativeServiceFailure>& failure() const { return failure_; }
    const std::optional<Value>& value() const { return value_; }
    CapabilityState capability() const { return capability_; }

    bool operator==(const PlatformCallResult&) const = default;

  private:
    PlatformCallResult(std::optional<NativeServiceFailure> failure, std::optional<Value> value,
                       CapabilityState capability)
        : failure_(std::move(failure)), value_(std::move(value)), capability_(capability) {}

    std::optional<NativeServiceFailure> failure_;
    std::optional<Value> value_;
    CapabilityState capability_;
};

}  // namespace corvane
