/*
 * Turns method calls and their answers into byte messages and back. A call is two encoded values
 * back to back, the name and then the arguments; an answer opens with one byte, 0 for success or 1
 * for an error, followed by the result, or by code, message and details. Encoders append with
 * encodeInto, and decoders hand one running offset from decodeAt to decodeAt, so fields must be
 * read in the order they were written. Decoding stops at the first failure and accepts a message
 * only when its last value ends exactly at the last byte.
 */
#include "toolkit/messaging/MethodCodec.h"

#include <ostream>
#include <utility>

namespace toolkit {
namespace {

constexpr std::uint8_t kSuccessEnvelope = 0;
constexpr std::uint8_t kErrorEnvelope = 1;

// Callers have already found offset different from the message size. With 10 bytes and offset 7,
// the error sits at 7 and reports 3 bytes left.
CodecError leftover(std::span<const std::uint8_t> message, std::size_t offset) {
    return CodecError{offset,
                      std::to_string(message.size() - offset) + " bytes left after the message"};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const MethodCall& call) {
    return out << call.method << '(' << call.arguments << ')';
}

std::ostream& operator<<(std::ostream& out, const ChannelError& error) {
    out << "ChannelError{" << Value(error.code) << ", ";
    if (error.message) {
        out << Value(*error.message);
    } else {
        out << "no message";
    }
    return out << ", " << error.details << '}';
}

Bytes encodeMethodCall(std::string_view method, const Value& arguments) {
    Bytes message;
    encodeInto(message, Value(method));
    encodeInto(message, arguments);
    return message;
}

DecodeResult<MethodCall> decodeMethodCall(std::span<const std::uint8_t> message) {
    std::size_t offset = 0;
    auto name = decodeAt(message, offset);
    if (!name) {
        return name.error();
    }
    // Any kind of value can decode here, so the kind is checked before the dereference below. The
    // error points to 0, where the name began, since offset has already moved past it.
    if (name.value().asString() == nullptr) {
        return CodecError{0, "method name is not a string"};
    }
    auto arguments = decodeAt(message, offset);
    if (!arguments) {
        return arguments.error();
    }
    if (offset != message.size()) {
        return leftover(message, offset);
    }
    return MethodCall{*name.value().asString(), std::move(arguments).value()};
}

Bytes encodeSuccess(const Value& result) {
    Bytes message{kSuccessEnvelope};
    encodeInto(message, result);
    return message;
}

Bytes encodeError(const ChannelError& error) {
    Bytes message{kErrorEnvelope};
    encodeInto(message, Value(error.code));
    // A missing message still takes its place as an encoded null; without it the decoder would
    // read details as the message.
    encodeInto(message, error.message ? Value(*error.message) : Value());
    encodeInto(message, error.details);
    return message;
}

DecodeResult<Envelope> decodeEnvelope(std::span<const std::uint8_t> message) {
    if (message.empty()) {
        return CodecError{0, "empty message is not an envelope"};
    }
    // Values start after the envelope byte, and offsets in errors still count from the start of
    // the whole message.
    std::size_t offset = 1;
    if (message[0] == kSuccessEnvelope) {
        auto result = decodeAt(message, offset);
        if (!result) {
            return result.error();
        }
        if (offset != message.size()) {
            return leftover(message, offset);
        }
        return Envelope(std::in_place_index<0>, std::move(result).value());
    }
    if (message[0] != kErrorEnvelope) {
        return CodecError{0, "unknown envelope " + std::to_string(message[0])};
    }
    // Saved before decodeAt moves offset on, so that a wrong kind is reported where the value
    // starts.
    const std::size_t codeStart = offset;
    auto code = decodeAt(message, offset);
    if (!code) {
        return code.error();
    }
    if (code.value().asString() == nullptr) {
        return CodecError{codeStart, "error code is not a string"};
    }
    const std::size_t messageStart = offset;
    auto text = decodeAt(message, offset);
    if (!text) {
        return text.error();
    }
    if (!text.value().isNull() && text.value().asString() == nullptr) {
        return CodecError{messageStart, "error message is neither a string nor null"};
    }
    auto details = decodeAt(message, offset);
    if (!details) {
        return details.error();
    }
    if (offset != message.size()) {
        return leftover(message, offset);
    }
    ChannelError error{*code.value().asString(), std::nullopt, std::move(details).value()};
    // A null text yields no string here, so message stays nullopt; an empty string remains a
    // present, empty message.
    if (const std::string* found = text.value().asString()) {
        error.message = *found;
    }
    return Envelope(std::in_place_index<1>, std::move(error));
}

}  // namespace toolkit
