#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "toolkit/messaging/Codec.h"
#include "toolkit/messaging/Value.h"

namespace toolkit {

// The messages of method and event channels, built from values as Codec.h describes.

struct MethodCall {
    std::string method;
    Value arguments;  // null when the call has none

    bool operator==(const MethodCall&) const = default;
};

// An error answer or error event: a code for programs, an optional text for people, and any
// details.
struct ChannelError {
    std::string code;
    std::optional<std::string> message;
    Value details;

    bool operator==(const ChannelError&) const = default;
};

// Readable forms for test output and diagnostics.
std::ostream& operator<<(std::ostream& out, const MethodCall& call);
std::ostream& operator<<(std::ostream& out, const ChannelError& error);

// What a success or error envelope holds.
using Envelope = std::variant<Value, ChannelError>;

Bytes encodeMethodCall(std::string_view method, const Value& arguments);
DecodeResult<MethodCall> decodeMethodCall(std::span<const std::uint8_t> message);

Bytes encodeSuccess(const Value& result);
Bytes encodeError(const ChannelError& error);
// An empty message is not an envelope: callers give it its own meaning first.
DecodeResult<Envelope> decodeEnvelope(std::span<const std::uint8_t> message);

}  // namespace toolkit
