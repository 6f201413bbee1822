// "recent-sessions.json" as found on disk: it reads to an index (possibly empty), and the index
// written back reads to the same entries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "workflow/RecentSessionIndex.h"

using corvane::RecentSessionIndex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RecentSessionIndex index =
        RecentSessionIndex::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    const RecentSessionIndex again = RecentSessionIndex::decode(index.encode());
    FUZZ_CHECK(again.entries().size() == index.entries().size());
    for (std::size_t i = 0; i < index.entries().size(); ++i) {
        FUZZ_CHECK(again.entries()[i].path() == index.entries()[i].path());
        FUZZ_CHECK(again.entries()[i].savedAt() == index.entries()[i].savedAt());
    }
    return 0;
}
