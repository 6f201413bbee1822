#include "workflow/RecentSessionIndex.h"

#include <algorithm>

#include "json/JsonWriter.h"
#include "json/LenientJsonReader.h"
#include "time/IsoTime.h"
#include "time/LocalZone.h"

namespace corvane {

namespace {

void sortNewestFirst(std::vector<RecentSessionEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RecentSessionEntry& a, const RecentSessionEntry& b) {
                         return a.savedAt() > b.savedAt();
                     });
}

}  // namespace

RecentSessionIndex::RecentSessionIndex(std::vector<RecentSessionEntry> entries)
    : entries_(std::move(entries)) {
    sortNewestFirst(entries_);
}

RecentSessionIndex RecentSessionIndex::addOrUpdate(RecentSessionEntry entry) const {
    std::vector<RecentSessionEntry> updated;
    updated.reserve(entries_.size() + 1);
    updated.push_back(std::move(entry));
    for (const RecentSessionEntry& existing : entries_) {
        if (existing.path() != updated.front().path()) {
            updated.push_back(existing);
        }
    }
    RecentSessionIndex index(std::move(updated));
    if (index.entries_.size() > kMaxEntries) {
        index.entries_.erase(index.entries_.begin() + kMaxEntries, index.entries_.end());
    }
    return index;
}

std::string RecentSessionIndex::encode() const {
    JsonWriter out;
    out.beginObject();
    out.key("schema_version");
    out.integer(kSchemaVersion);
    out.key("entries");
    out.beginArray();
    const LocalZone zone;
    for (const RecentSessionEntry& entry : entries_) {
        out.beginObject();
        out.key("id");
        out.text(entry.id());
        out.key("title");
        out.text(entry.title());
        out.key("path");
        out.text(entry.path());
        out.key("saved_at");
        out.text(formatIsoTime(entry.savedAt(), entry.savedAtNotation(), zone));
        out.endObject();
    }
    out.endArray();
    out.endObject();
    return out.take();
}

RecentSessionIndex RecentSessionIndex::fromJsonMap(const nlohmann::ordered_json& map) {
    constexpr const LenientJsonReader& reader = kSessionFileReader;
    const auto& values = reader.member(map, "entries");
    std::vector<RecentSessionEntry> entries;
    const LocalZone zone;
    if (!values.is_array()) {
        return RecentSessionIndex(std::move(entries));
    }
    for (const auto& value : values) {
        auto id = reader.text(reader.member(value, "id"));
        auto title = reader.text(reader.member(value, "title"));
        auto path = reader.text(reader.member(value, "path"));
        const auto savedAt = reader.time(reader.member(value, "saved_at"), zone);
        if (id && title && path && savedAt) {
            entries.emplace_back(std::move(*id), std::move(*title), std::move(*path),
                                 savedAt->instant, savedAt->notation);
        }
    }
    return RecentSessionIndex(std::move(entries));
}

}  // namespace corvane
