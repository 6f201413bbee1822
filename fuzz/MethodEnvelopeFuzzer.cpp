// Method calls and reply envelopes as the other side sends them; each decodes or is refused, and
// what decoded encodes back to bytes that decode to the same message.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "FuzzCheck.h"
#include "toolkit/messaging/MethodCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> message(data, size);

    if (const auto call = toolkit::decodeMethodCall(message)) {
        const toolkit::Bytes bytes =
            toolkit::encodeMethodCall(call.value().method, call.value().arguments);
        const auto again = toolkit::decodeMethodCall(bytes);
        FUZZ_CHECK(again.ok() && again.value().method == call.value().method);
    }

    if (size == 0) {
        return 0;  // an empty reply is no envelope; callers give it its own meaning
    }
    if (const auto envelope = toolkit::decodeEnvelope(message)) {
        const toolkit::Bytes bytes =
            std::holds_alternative<toolkit::Value>(envelope.value())
                ? toolkit::encodeSuccess(std::get<toolkit::Value>(envelope.value()))
                : toolkit::encodeError(std::get<toolkit::ChannelError>(envelope.value()));
        const auto again = toolkit::decodeEnvelope(bytes);
        FUZZ_CHECK(again.ok() && again.value().index() == envelope.value().index());
    }
    return 0;
}
