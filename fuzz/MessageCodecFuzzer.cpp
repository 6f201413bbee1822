// Channel bytes from the other side of the link: any message decodes to a value or an error, and
// a value that decoded travels back unchanged (the encoder writes the shortest size forms, so
// one round trip reaches the canonical bytes and the next must keep them).
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "toolkit/messaging/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = toolkit::decode(std::span<const std::uint8_t>(data, size));
    if (!decoded) {
        FUZZ_CHECK(decoded.error().offset <= size);
        return 0;
    }
    const toolkit::Bytes canonical = toolkit::encode(decoded.value());
    const auto again = toolkit::decode(canonical);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(toolkit::encode(again.value()) == canonical);
    return 0;
}
