#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/window/HostGeometry.h"
#include "host/window/WindowInteractiveRegion.h"
#include "toolkit/messaging/ChannelValueReader.h"
#include "toolkit/messaging/Value.h"

namespace corvane::host {

// The host's lenient readers of channel values (the rules: toolkit/messaging/ChannelValueReader.h):
// each takes a value and gives what it can read, or nothing, and the caller falls back to its
// default. Texts are never numbers nor truth values, numbers never texts.
//
//   reader          reads                                              rules
//   readBool        a boolean                                          the arguments'
//   readBoolLoosely a boolean; a number (non-zero, NaN too, is true)   the values'
//   readNumber      a finite number                                    the arguments'
//   readDouble      any number: NaN and infinities are kept            the values'
//                   (for callers that refuse them rather than fall back)
//   readInteger     an integer; a finite number in range, truncated    either
//   readText        a text that is not blank after trimming, untrimmed either
inline std::optional<bool> readBool(const toolkit::Value& value) {
    return toolkit::kHostArgumentReader.boolean(value);
}
inline std::optional<bool> readBoolLoosely(const toolkit::Value& value) {
    return toolkit::kHostValueReader.boolean(value);
}
inline std::optional<double> readNumber(const toolkit::Value& value) {
    return toolkit::kHostArgumentReader.real(value);
}
inline std::optional<double> readDouble(const toolkit::Value& value) {
    return toolkit::kHostValueReader.real(value);
}
inline std::optional<std::int64_t> readInteger(const toolkit::Value& value) {
    return toolkit::kHostArgumentReader.integer(value);
}
inline std::optional<std::string> readText(const toolkit::Value& value) {
    return toolkit::kHostArgumentReader.text(value);
}

// The arguments of one method call, read by key with a fallback for anything missing or of the
// wrong kind. Arguments that are not a map read as an empty map. A view: the arguments must
// outlive it.
class ChannelArguments {
  public:
    explicit ChannelArguments(const toolkit::Value& arguments);
    explicit ChannelArguments(const toolkit::Value&& arguments) = delete;

    bool isMap() const { return map_ != nullptr; }
    // The value under `key`; null when it is missing.
    const toolkit::Value& at(std::string_view key) const;

    bool boolean(std::string_view key, bool fallback) const;
    double number(std::string_view key, double fallback) const;
    std::int64_t integer(std::string_view key, std::int64_t fallback) const;
    std::string text(std::string_view key, std::string fallback) const;

    // The rectangle of a "bounds" map (its members 0 when missing or not numbers), or else of
    // the top-level "x" and "y" (0) and "width" and "height" (1); width and height at least 1.
    Rect bounds() const;
    // "commands" when it is a list of maps only; otherwise an empty list.
    toolkit::List commandPayloads() const;
    // The regions of "regions" that are not empty, in order; nothing unless "regions" is a list
    // of maps only. A coordinate that is missing or not a number reads 0.
    std::vector<WindowInteractiveRegion> interactiveRegions() const;

  private:
    explicit ChannelArguments(const toolkit::Map* map) : map_(map) {}

    const toolkit::Map* map_;
};

}  // namespace corvane::host
