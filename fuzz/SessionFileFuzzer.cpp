// A session file picked by the user: the bytes parse and decode to a board or a failure, and a
// board that decoded saves to a file that decodes again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "json/JsonDocument.h"
#include "workflow/BoardSessionCodec.h"

using corvane::BoardSessionCodec;
using corvane::BoardSessionDecodeStatus;
using corvane::JsonDocument;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed =
        JsonDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.document) {
        return 0;
    }
    const auto decoded = BoardSessionCodec::fromJsonMap(*parsed.document);
    if (decoded.status() == BoardSessionDecodeStatus::failure) {
        FUZZ_CHECK(decoded.session() != nullptr);
        return 0;
    }
    const JsonDocument::Json saved = BoardSessionCodec::toJsonMap(*decoded.session());
    if (JsonDocument::findNonFiniteNumber(saved)) {
        return 0;  // the store refuses to write such a board
    }
    const auto reparsed = JsonDocument::parse(JsonDocument::encode(saved));
    FUZZ_CHECK(reparsed.document.has_value());
    const auto again = BoardSessionCodec::fromJsonMap(*reparsed.document);
    FUZZ_CHECK(again.status() == BoardSessionDecodeStatus::decoded);
    FUZZ_CHECK(again.session()->items().size() == decoded.session()->items().size());
    return 0;
}
