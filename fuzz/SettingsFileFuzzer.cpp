// The settings file as a user or an older version left it: it reads to settings or a failure,
// and settings that were read save to a file that reads back to the same bytes.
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
    FUZZ_CHECK(std::get<std::string>(resaved) == saved);
    return 0;
}
