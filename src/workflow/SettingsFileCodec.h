#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "settings/BoardSettings.h"
#include "workflow/SettingsStore.h"

namespace corvane {

// The bytes of the settings file and back. The file is outside input: whatever it holds ends in
// a settings value or a failure, never in a crash.
class SettingsFileCodec {
  public:
    // Deeper nesting is refused while parsing; the settings themselves need four levels.
    static constexpr std::size_t kMaxNestingDepth = 256;

    // UTF-8 JSON, two spaces of indent per level, no line break at the end; reals in their
    // shortest exact form with a fraction (3.0); only what JSON requires escaped. Fails with
    // writeFailed when a real is not finite or a text is not UTF-8: JSON cannot hold them.
    static std::variant<std::string, SettingsFailure> encode(const BoardSettings& settings);

    // Bytes that are not UTF-8 fail with readFailed, and so does a number literal too large for
    // a real where an integer is read (an integer field, "key_code"); elsewhere such a literal
    // reads as a number that is not finite (a real field takes its default) and an unknown
    // entry keeps it and writes it back as written. Malformed or too deeply nested JSON fails
    // with invalidJson and the parser's plain description; a root that is not an object with
    // invalidJson and "Settings JSON root must be an object.".
    static std::variant<BoardSettings, SettingsFailure> decode(std::string_view bytes);

    static constexpr const char* kRootNotObjectMessage = "Settings JSON root must be an object.";
};

}  // namespace corvane
