// The settings file as a user or an older version left it: it reads to settings or a failure,
// and settings that were read save to a file that reads back to the same bytes. The one change a
// save may make is the file format's own: a hotkey on a key its key-code table lacks (a text
// binding such as "Ctrl+Comma") is written so that it reads back as the action's default; such
// a file then differs from its next save in those hotkeys only, and is stable from there on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "FuzzCheck.h"
#include "workflow/SettingsFileCodec.h"

using corvane::BoardSettings;
using corvane::SettingsFileCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = SettingsFileCodec::decode(bytes);
    if (!std::holds_alternative<BoardSettings>(decoded)) {
        return 0;
    }
    const auto encoded = SettingsFileCodec::encode(std::get<BoardSettings>(decoded));
    if (!std::holds_alternative<std::string>(encoded)) {
        return 0;  // a value the file cannot hold (such as a text that is not UTF-8) is refused
    }
    const std::string& saved = std::get<std::string>(encoded);
    const auto reread = SettingsFileCodec::decode(saved);
    FUZZ_CHECK(std::holds_alternative<BoardSettings>(reread));
    const auto resaved = SettingsFileCodec::encode(std::get<BoardSettings>(reread));
    FUZZ_CHECK(std::holds_alternative<std::string>(resaved));
    if (std::get<std::string>(resaved) == saved) {
        return 0;
    }
    // Only the hotkeys may have changed: the first reading with the second's hotkeys saves to
    // the second save, which saves to itself.
    const std::string& second = std::get<std::string>(resaved);
    const auto rereread = SettingsFileCodec::decode(second);
    FUZZ_CHECK(std::holds_alternative<BoardSettings>(rereread));
    const BoardSettings& settled = std::get<BoardSettings>(rereread);
    const auto hotkeysOnly = SettingsFileCodec::encode(
        std::get<BoardSettings>(reread).copyWith({.hotkeys = settled.hotkeys()}));
    FUZZ_CHECK(std::holds_alternative<std::string>(hotkeysOnly));
    FUZZ_CHECK(std::get<std::string>(hotkeysOnly) == second);
    const auto third = SettingsFileCodec::encode(settled);
    FUZZ_CHECK(std::holds_alternative<std::string>(third));
    FUZZ_CHECK(std::get<std::string>(third) == second);
    return 0;
}
