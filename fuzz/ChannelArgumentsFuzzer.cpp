// Arguments of method calls from the App, as the host reads them: every reader falls back or
// answers, whatever kinds the values have, and no number is cast out of range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "host/channel/ChannelArguments.h"
#include "toolkit/messaging/Codec.h"

using corvane::host::ChannelArguments;

namespace {

void readValue(const toolkit::Value& value) {
    static_cast<void>(corvane::host::readBool(value));
    static_cast<void>(corvane::host::readBoolLoosely(value));
    if (const auto number = corvane::host::readNumber(value)) {
        FUZZ_CHECK(std::isfinite(*number));
    }
    static_cast<void>(corvane::host::readInteger(value));
    static_cast<void>(corvane::host::readText(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = toolkit::decode(std::span<const std::uint8_t>(data, size));
    if (!decoded) {
        return 0;
    }
    const toolkit::Value& arguments = decoded.value();
    readValue(arguments);

    const ChannelArguments reader(arguments);
    const corvane::host::Rect bounds = reader.bounds();
    FUZZ_CHECK(bounds.width >= 1 && bounds.height >= 1);
    static_cast<void>(reader.commandPayloads());
    static_cast<void>(reader.interactiveRegions());
    if (const toolkit::Map* map = arguments.asMap()) {
        for (const auto& [key, value] : *map) {
            readValue(value);
            static_cast<void>(reader.boolean(key, false));
            static_cast<void>(reader.number(key, 0.0));
            static_cast<void>(reader.integer(key, 0));
            static_cast<void>(reader.text(key, std::string()));
        }
    }
    return 0;
}
