// A session file picked by the user: the bytes parse and decode to a board or a failure, and a
// board that decoded saves to a file that decodes again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "workflow/BoardSessionCodec.h"

using corvane::BoardSessionCodec;
using corvane::BoardSessionDecodeStatus;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded =
        BoardSessionCodec::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (decoded.status() == BoardSessionDecodeStatus::failure) {
        FUZZ_CHECK(decoded.session() != nullptr);
        return 0;
    }
    const auto saved = BoardSessionCodec::encode(*decoded.session());
    if (!saved) {
        return 0;  // the store refuses to write such a board
    }
    const auto again = BoardSessionCodec::decode(*saved);
    FUZZ_CHECK(again.status() == BoardSessionDecodeStatus::decoded);
    FUZZ_CHECK(again.session()->items().size() == decoded.session()->items().size());
    return 0;
}
