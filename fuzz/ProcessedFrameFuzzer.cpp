// Native ink submissions as the App sends them (the "commands" argument): the host's parser
// takes the whole submission or refuses it with an error, whatever the frames hold.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "host/channel/ChannelArguments.h"
#include "host/ink/ProcessedFrameParser.h"
#include "toolkit/messaging/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = toolkit::decode(std::span<const std::uint8_t>(data, size));
    if (!decoded) {
        return 0;
    }
    // The host reads the list through the argument reader first; a bare list is parsed as it
    // is, so that frames that are not maps reach the parser too.
    const toolkit::List commands =
        decoded.value().asList() != nullptr
            ? *decoded.value().asList()
            : corvane::host::ChannelArguments(decoded.value()).commandPayloads();
    static_cast<void>(corvane::host::ProcessedFrameParser::parseSubmission(commands));
    return 0;
}
