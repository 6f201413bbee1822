/*
 * Translates between Value trees and bytes. A value is a tag byte followed by its content: numbers
 * are little-endian, and strings, byte arrays, lists and maps put a size first. Writer appends to
 * a caller's buffer and Reader walks a span with a cursor, both recursing into containers. The two
 * must change together, since tags, size forms and padding have to match exactly. Reading reports
 * malformed input as a CodecError with its byte position, and the nesting depth and each claimed
 * size are checked before they are relied on.
 */
#include "toolkit/messaging/Codec.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "toolkit/text/Utf8.h"

namespace toolkit {
namespace {

// These numbers are the wire format, so changing one breaks exchange with a side that uses the old
// one. The reader refuses numbers not listed here, such as 5 or 9.
enum Tag : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kBytes = 8,
    kList = 12,
    kMap = 13,
};

// A first size byte up to 253 is the size itself; these two say that the size follows in 2 or 4
// bytes. So 253 is written as FD, 254 as FE FE 00, and 70000 as FF 70 11 01 00.
constexpr std::uint8_t kSize16 = 254;
constexpr std::uint8_t kSize32 = 255;

// Appends values to a buffer that may already hold other bytes. Padding is counted from the start
// of that buffer, not from the start of the value, so the reader must see the same bytes in front.
class Writer {
  public:
    explicit Writer(Bytes& out) : out_(out) {}

    void value(const Value& value) {
        switch (value.kind()) {
            case Value::Kind::kNull:
                out_.push_back(kNull);
                return;
            case Value::Kind::kBool:
                out_.push_back(*value.asBool() ? kTrue : kFalse);
                return;
            case Value::Kind::kInt: {
                const std::int64_t number = *value.asInt();
                // The number picks the width: 2147483647 fits the 4-byte form, and 2147483648
                // takes the 8-byte one.
                if (number >= std::numeric_limits<std::int32_t>::min() &&
                    number <= std::numeric_limits<std::int32_t>::max()) {
                    out_.push_back(kInt32);
                    // The unsigned cast keeps the two's complement bits, so -2 becomes FE FF FF
                    // FF.
                    little(static_cast<std::uint32_t>(static_cast<std::int32_t>(number)), 4);
                } else {
                    out_.push_back(kInt64);
                    little(static_cast<std::uint64_t>(number), 8);
                }
                return;
            }
            case Value::Kind::kDouble:
                out_.push_back(kFloat64);
                // Zeros follow the tag until the 8 bytes start at a multiple of 8. For a double at
                // the start of the buffer the tag is byte 0, bytes 1 to 7 are zeros and the number
                // fills bytes 8 to 15.
                while (out_.size() % 8 != 0) {
                    out_.push_back(0);
                }
                little(std::bit_cast<std::uint64_t>(*value.asDouble()), 8);
                return;
            case Value::Kind::kString: {
                const std::string& text = *value.asString();
                out_.push_back(kString);
                size(text.size());
                out_.insert(out_.end(), text.begin(), text.end());
                return;
            }
            case Value::Kind::kBytes: {
                const Bytes& bytes = *value.asBytes();
                out_.push_back(kBytes);
                size(bytes.size());
                out_.insert(out_.end(), bytes.begin(), bytes.end());
                return;
            }
            case Value::Kind::kList:
                out_.push_back(kList);
                size(value.asList()->size());
                for (const Value& element : *value.asList()) {
                    this->value(element);
                }
                return;
            case Value::Kind::kMap:
                out_.push_back(kMap);
                size(value.asMap()->size());
                for (const auto& [key, element] : *value.asMap()) {
                    // A key carries a string tag like any string value, and the reader refuses a
                    // key without it.
                    out_.push_back(kString);
                    size(key.size());
                    out_.insert(out_.end(), key.begin(), key.end());
                    this->value(element);
                }
                return;
        }
    }

  private:
    // Writes the lowest byte first by shifting, so the result does not depend on the machine's own
    // byte order.
    void little(std::uint64_t bits, int count) {
        for (int i = 0; i < count; ++i) {
            out_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }

    // Picks the shortest form that holds the count. A count beyond 32 bits has no form and throws;
    // the bytes written before it, the tag included, stay in the buffer.
    void size(std::size_t count) {
        if (count < kSize16) {
            out_.push_back(static_cast<std::uint8_t>(count));
        } else if (count <= 0xFFFF) {
            out_.push_back(kSize16);
            little(count, 2);
        } else if (count <= 0xFFFFFFFF) {
            out_.push_back(kSize32);
            little(count, 4);
        } else {
            throw std::length_error("a channel value part is larger than 4 GiB");
        }
    }

    Bytes& out_;
};

// Reads values from a span it does not own, so the bytes must outlive it. Each reading step either
// succeeds and moves offset_ past what it used, or records an error and returns false. Callers
// return at once on false, so the recorded error is the first one met.
class Reader {
  public:
    Reader(std::span<const std::uint8_t> message, std::size_t offset)
        : message_(message), offset_(offset) {}

    std::size_t offset() const { return offset_; }
    const std::optional<CodecError>& error() const { return error_; }

    // Reads one value of any kind at the cursor. `depth` counts the containers around it, 0 for
    // the outermost value, and `start` lets errors about the tag or the whole container point at
    // the tag byte.
    bool value(Value& out, int depth) {
        const std::size_t start = offset_;
        std::uint8_t tag = 0;
        if (!byte(tag)) {
            return false;
        }
        switch (tag) {
            case kNull:
                out = Value();
                return true;
            case kTrue:
                out = Value(true);
                return true;
            case kFalse:
                out = Value(false);
                return true;
            case kInt32: {
                std::uint64_t bits = 0;
                if (!little(bits, 4)) {
                    return false;
                }
                // Narrowing to 32 bits before the signed cast restores the sign: FE FF FF FF reads
                // as -2, not 4294967294.
                out = Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
                return true;
            }
            case kInt64: {
                std::uint64_t bits = 0;
                if (!little(bits, 8)) {
                    return false;
                }
                out = Value(static_cast<std::int64_t>(bits));
                return true;
            }
            case kFloat64: {
                // Mirrors the writer's padding, with offset_ already past the tag: at 1 it skips 7
                // bytes, at 13 it skips 3. The outer remainder turns 8 into 0 when the cursor is
                // already aligned. The skipped bytes may have any content.
                const std::size_t padding = (8 - offset_ % 8) % 8;
                if (!skip(padding)) {
                    return false;
                }
                std::uint64_t bits = 0;
                if (!little(bits, 8)) {
                    return false;
                }
                out = Value(std::bit_cast<double>(bits));
                return true;
            }
            case kString: {
                std::string text;
                if (!string(text)) {
                    return false;
                }
                out = Value(std::move(text));
                return true;
            }
            case kBytes: {
                std::size_t count = 0;
                if (!size(count, 1)) {
                    return false;
                }
                // size() has already checked that `count` bytes are left, which subspan()
                // requires.
                const auto bytes = message_.subspan(offset_, count);
                offset_ += count;
                out = Value(Bytes(bytes.begin(), bytes.end()));
                return true;
            }
            case kList:
                // The container counts itself, so an outermost list is at depth 1.
                return list(out, depth + 1, start);
            case kMap:
                return map(out, depth + 1, start);
            default:
                return fail(start, "unknown type tag " + std::to_string(tag));
        }
    }

  private:
    // Returns false so that a caller can record the error and leave in one statement.
    bool fail(std::size_t at, std::string reason) {
        error_ = CodecError{at, std::move(reason)};
        return false;
    }

    // Cannot wrap below zero: decodeAt() refuses a start beyond the end, and every step checks
    // this value before it advances offset_.
    std::size_t left() const { return message_.size() - offset_; }

    // Each size fits the bytes left, but nested containers could each claim nearly all of them:
    // 64 levels of a 64 KiB message would reserve 64 x 64 Ki values before the first element
    // was read. Reserving at most this many lets the rest grow only as elements really decode.
    static std::size_t reservable(std::size_t count) {
        constexpr std::size_t kMaxReservedElements = 1024;
        return std::min(count, kMaxReservedElements);
    }

    bool byte(std::uint8_t& out) {
        if (left() < 1) {
            return fail(offset_, "message ends early");
        }
        out = message_[offset_++];
        return true;
    }

    // The counterpart of Writer::little(). It checks the whole length first, so on failure the
    // cursor has not moved and the error names where the number should begin.
    bool little(std::uint64_t& out, std::size_t count) {
        if (left() < count) {
            return fail(offset_, "message ends early");
        }
        out = 0;
        for (std::size_t i = 0; i < count; ++i) {
            out |= static_cast<std::uint64_t>(message_[offset_ + i]) << (8 * i);
        }
        offset_ += count;
        return true;
    }

    bool skip(std::size_t count) {
        if (left() < count) {
            return fail(offset_, "message ends early");
        }
        offset_ += count;
        return true;
    }

    // A size whose items take at least `minimumItemBytes` each must fit in what is left, so a
    // forged size can never make us allocate more than the message could hold.
    bool size(std::size_t& out, std::size_t minimumItemBytes) {
        const std::size_t start = offset_;
        std::uint8_t first = 0;
        if (!byte(first)) {
            return false;
        }
        std::uint64_t count = first;
        // `count` already holds the first byte, which is the size unless it is one of the two
        // marks; then little() replaces it. The shortest form is not required: FE 05 00 also reads
        // as 5.
        if (first == kSize16 && !little(count, 2)) {
            return false;
        }
        if (first == kSize32 && !little(count, 4)) {
            return false;
        }
        // Dividing avoids a product that could overflow. With 10 bytes left and at least 3 per map
        // entry, 3 entries pass and 4 are refused.
        if (count > left() / minimumItemBytes) {
            return fail(start, "size " + std::to_string(count) + " exceeds the " +
                                   std::to_string(left()) + " bytes left");
        }
        out = static_cast<std::size_t>(count);
        return true;
    }

    bool string(std::string& out) {
        std::size_t count = 0;
        if (!size(count, 1)) {
            return false;
        }
        const auto bytes = message_.subspan(offset_, count);
        // Checked before the cursor moves, so the error points at the first byte of the text,
        // after its size.
        if (!isValidUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
            return fail(offset_, "string is not valid UTF-8");
        }
        out.assign(bytes.begin(), bytes.end());
        offset_ += count;
        return true;
    }

    bool list(Value& out, int depth, std::size_t start) {
        // Tested before the size or any element is read, so input cannot drive the recursion past
        // the limit. Exactly kMaxNestingDepth containers inside one another are still accepted.
        if (depth > kMaxNestingDepth) {
            return fail(start, "containers nested deeper than " + std::to_string(kMaxNestingDepth));
        }
        std::size_t count = 0;
        // Even the smallest element, a null or a boolean, takes its one tag byte.
        if (!size(count, 1)) {
            return false;
        }
        List elements;
        elements.reserve(reservable(count));
        for (std::size_t i = 0; i < count; ++i) {
            Value element;
            // The same depth goes to every element, since siblings do not nest. `out` is set only
            // after the last one, so a failed list leaves it untouched.
            if (!value(element, depth)) {
                return false;
            }
            elements.push_back(std::move(element));
        }
        out = Value(std::move(elements));
        return true;
    }

    bool map(Value& out, int depth, std::size_t start) {
        if (depth > kMaxNestingDepth) {
            return fail(start, "containers nested deeper than " + std::to_string(kMaxNestingDepth));
        }
        std::size_t count = 0;
        if (!size(count, 3)) {  // key tag, key size, value tag
            return false;
        }
        std::vector<Map::Entry> entries;
        entries.reserve(reservable(count));
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t keyStart = offset_;
            std::uint8_t tag = 0;
            if (!byte(tag)) {
                return false;
            }
            if (tag != kString) {
                return fail(keyStart, "map key is not a string");
            }
            std::string key;
            if (!string(key)) {
                return false;
            }
            Value element;
            if (!value(element, depth)) {
                return false;
            }
            entries.emplace_back(std::move(key), std::move(element));
        }
        // Repeated keys are looked for once all entries are read, so a malformed entry is reported
        // first. The error points at the map's tag, not at the repeated key.
        auto unique = Map::fromEntries(std::move(entries));
        if (!unique) {
            return fail(start, "map key repeats");
        }
        out = Value(std::move(*unique));
        return true;
    }

    std::span<const std::uint8_t> message_;
    std::size_t offset_;
    std::optional<CodecError> error_;
};

}  // namespace

std::string CodecError::text() const {
    return "malformed message at byte " + std::to_string(offset) + ": " + reason;
}

// Appends after whatever `message` already holds, which also shifts the padding of doubles. Such a
// value has to be read with decodeAt() on the whole message, not on a slice that starts at the
// value.
void encodeInto(Bytes& message, const Value& value) {
    Writer(message).value(value);
}

Bytes encode(const Value& value) {
    Bytes message;
    encodeInto(message, value);
    return message;
}

// Reads one value at `offset` and leaves the bytes behind it alone, so a caller can read several
// in a row. `offset` moves past the value on success and keeps its old position on failure.
DecodeResult<Value> decodeAt(std::span<const std::uint8_t> message, std::size_t& offset) {
    if (offset > message.size()) {
        return CodecError{offset, "offset beyond the end of the message"};
    }
    Reader reader(message, offset);
    Value value;
    if (!reader.value(value, 0)) {
        // Every false from value() goes through fail(), so an error is present here.
        return *reader.error();
    }
    offset = reader.offset();
    return value;
}

// Takes a message that holds exactly one value. Empty input fails at byte 0, and a null followed
// by one more byte fails at byte 1.
DecodeResult<Value> decode(std::span<const std::uint8_t> message) {
    std::size_t offset = 0;
    auto value = decodeAt(message, offset);
    // An error from decodeAt() skips this test and is returned as it is.
    if (value && offset != message.size()) {
        return CodecError{offset,
                          std::to_string(message.size() - offset) + " bytes left after the value"};
    }
    return value;
}

}  // namespace toolkit
