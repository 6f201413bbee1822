// Values in hand-edited files under each file's rules: every reader answers or declines, never
// crashes or casts a number out of range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "json/JsonDocument.h"
#include "json/LenientJsonReader.h"

using corvane::JsonDocument;
using corvane::LenientJsonReader;

namespace {

// Pairs a reader with what may be asserted of it: `nonFiniteTexts` excuses a reader whose texts
// may yield infinity or NaN from the finiteness check.
struct Rules {
    const LenientJsonReader* reader;
    bool nonFiniteTexts;
};

void readEverything(const Rules& rules, const LenientJsonReader::Json& value,
                    std::string_view text) {
    const LenientJsonReader& reader = *rules.reader;
    static_cast<void>(reader.integer(value));
    // Only string values are checked: if "1e999" comes as a text, a reader without the exemption
    // has to decline it or give a finite number.
    if (const auto real = reader.real(value); real && value.is_string() && !rules.nonFiniteTexts) {
        FUZZ_CHECK(std::isfinite(*real));  // texts never read beyond the range of a double
    }
    static_cast<void>(reader.boolean(value));
    static_cast<void>(reader.text(value));
    static_cast<void>(reader.realList(value));
    static_cast<void>(reader.time(value, corvane::LocalZone()));
    // These two take the raw fuzz input, not `value`, so they run on the same text again for each
    // member.
    static_cast<void>(reader.integerFromText(text));
    static_cast<void>(reader.realFromText(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = JsonDocument::parse(text);
    // Input that yields no document is wrapped whole as a JSON string, so it still reaches the
    // readers.
    const LenientJsonReader::Json value =
        parsed.document ? *parsed.document : LenientJsonReader::Json(std::string(text));
    for (const Rules& rules :
         {Rules{&corvane::kSettingsFileReader, true}, Rules{&corvane::kSessionFileReader, false},
          Rules{&corvane::kBrushPresetReader, false}}) {
        readEverything(rules, value, text);
        if (value.is_object()) {
            // Goes one level deep: for {"a":{"b":1}} the readers get the whole object and {"b":1},
            // not the 1 by itself. Fetching by key also exercises the `member` lookup.
            for (const auto& member : value.items()) {
                readEverything(rules, LenientJsonReader::member(value, member.key()), text);
            }
        }
    }
    return 0;
}
