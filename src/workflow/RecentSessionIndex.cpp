#include "workflow/RecentSessionIndex.h"

#include <algorithm>

#include "json/LenientJsonReader.h"
#include "time/IsoTime.h"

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

nlohmann::ordered_json RecentSessionIndex::toJsonMap() const {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const RecentSessionEntry& entry : entries_) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["id"] = entry.id();
        object["title"] = entry.title();
        object["path"] = entry.path();
        object["saved_at"] = formatIsoTime(entry.savedAt(), entry.savedAtNotation());
        entries.push_back(std::move(object));
    }
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["schema_version"] = kSchemaVersion;
    map["entries"] = std::move(entries);
    return map;
}

RecentSessionIndex RecentSessionIndex::fromJsonMap(const nlohmann::ordered_json& map) {
    constexpr const LenientJsonReader& reader = kSessionFileReader;
    const auto& values = reader.member(map, "entries");
    std::vector<RecentSessionEntry> entries;
    if (!values.is_array()) {
        return RecentSessionIndex(std::move(entries));
    }
    for (const auto& value : values) {
        auto id = reader.text(reader.member(value, "id"));
        auto title = reader.text(reader.member(value, "title"));
        auto path = reader.text(reader.member(value, "path"));
        const auto savedAt = reader.time(reader.member(value, "saved_at"));
        if (id && title && path && savedAt) {
            entries.emplace_back(std::move(*id), std::move(*title), std::move(*path),
                                 savedAt->instant, savedAt->notation);
        }
    }
    return RecentSessionIndex(std::move(entries));
}

}  // namespace corvane
