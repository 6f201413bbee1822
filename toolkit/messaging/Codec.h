#pragma once

// Wire format of channel messages. This comment is the reference: the golden tests pin every byte.
//
// Numbers are little-endian. A value is one tag byte followed by its payload:
//
//   tag  kind      payload
//   0    null      nothing
//   1    true      nothing
//   2    false     nothing
//   3    int32     4 bytes, two's complement; every integer in [-2^31, 2^31 - 1] uses this tag
//   4    int64     8 bytes, two's complement; every other integer
//   6    float64   zero bytes up to the next offset that is a multiple of 8, counted from the
//                  first byte of the whole message (not of this value), then 8 bytes IEEE 754
//   7    string    size, then that many bytes of UTF-8
//   8    bytes     size, then that many bytes
//   12   list      size (number of elements), then each element as a value
//   13   map       size (number of entries), then per entry in map order: the key as a string
//                  value (tag 7), then the value
//
//   Sizes: below 254 one byte; up to 0xFFFF the byte 254 then a uint16; above that the byte 255
//   then a uint32. The encoder writes the shortest form; the decoder also takes the longer ones.
//   Tags 5, 9, 10, 11, 14 and above are not part of the format.
//
// Examples (bytes in hex):
//   null                     00
//   -1                       03 ff ff ff ff
//   0xFF000000 (int)         04 00 00 00 ff 00 00 00 00
//   2.0 as a whole message   06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 40
//   "hé"                     07 03 68 c3 a9
//   [true, null]             0c 02 01 00
//   {"a": 1}                 0d 01 07 01 61 03 01 00 00 00
//   a 300-byte string        07 fe 2c 01 ...
//   a 70000-byte string      07 ff 70 11 01 00 ...
//
// Messages built from values (the alignment of float64 counts from the first byte of each one):
//   method call        the method name as a string value, then the arguments value (null when
//                      there are none)
//   success envelope   the byte 00, then the result value
//   error envelope     the byte 01, then the code (string), the message (string or null) and
//                      the details (any value)
//   empty message      as a reply: no handler or not implemented; as an event: end of stream
// Events of event channels use the two envelopes: a success envelope per event, an error
// envelope per error event.
//
// Decoding never throws and never trusts a size: every size is checked against the bytes left
// before anything is allocated. Invalid UTF-8, a map key that is not a string or that repeats,
// containers nested deeper than kMaxNestingDepth, unknown tags, a message that ends early and
// bytes left after the message all give a CodecError. The encoder cannot fail for values of less
// than 4 GiB per string, byte buffer or container; a value nested deeper than kMaxNestingDepth
// is encoded but the other side refuses it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "toolkit/messaging/Value.h"

namespace toolkit {

// Lists and maps may nest this deep (a top-level list is depth 1); deeper ones do not decode.
inline constexpr int kMaxNestingDepth = 64;

// Why bytes did not decode, and where (offset from the start of the message).
struct CodecError {
    std::size_t offset = 0;
    std::string reason;

    std::string text() const;
    bool operator==(const CodecError&) const = default;
};

// A decoded T or the CodecError that stopped decoding.
template <class T>
class DecodeResult {
  public:
    DecodeResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
    DecodeResult(CodecError error)                                               // NOLINT
        : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const CodecError& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, CodecError> state_;
};

// One value as a whole message.
Bytes encode(const Value& value);
// A whole message holding exactly one value.
DecodeResult<Value> decode(std::span<const std::uint8_t> message);

// Building blocks for messages made of several values (the method codec): `message` holds the
// whole message so far, so float64 alignment counts from its first byte.
void encodeInto(Bytes& message, const Value& value);
// Decodes the value at `offset` and moves `offset` past it; bytes after it are left alone.
DecodeResult<Value> decodeAt(std::span<const std::uint8_t> message, std::size_t& offset);

}  // namespace toolkit
