/*
 * Keeps a list of saved sessions sorted by save time and converts it to and from JSON text. Every
 * way of filling the list ends in the sorting constructor, so a non-empty index is in order
 * whether it came from a caller, from `addOrUpdate` or from `decode`. Adding an entry builds a new
 * index and leaves the old one as it was.
 */
#include "workflow/RecentSessionIndex.h"

#include <algorithm>

#include "json/JsonReader.h"
#include "json/JsonWriter.h"
#include "json/LenientJsonReader.h"
#include "time/IsoTime.h"
#include "time/LocalZone.h"

namespace corvane {

namespace {

void sortNewestFirst(std::vector<RecentSessionEntry>& entries) {
    // The sort has to be stable: `addOrUpdate` puts the new entry in front and relies on it
    // staying ahead of entries with an equal time.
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
        // Compares with the copy in `updated`, because `entry` has already been moved from.
        // Dropping the old entry with the same path is what makes this an update.
        if (existing.path() != updated.front().path()) {
            updated.push_back(existing);
        }
    }
    RecentSessionIndex index(std::move(updated));
    // Cut only after sorting, so the oldest go: 20 entries plus a new path make 21, and the last
    // is erased. That can be the new entry itself if its time is the oldest.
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

RecentSessionIndex RecentSessionIndex::decode(std::string_view text) {
    constexpr const LenientJsonReader& reader = kSessionFileReader;
    const LocalZone zone;
    std::vector<RecentSessionEntry> entries;
    const auto readEntry = [&](JsonValue& value) {
        JsonScalar id;
        JsonScalar title;
        JsonScalar path;
        JsonScalar savedAt;
        value.members([&](std::string_view key, JsonValue& member) {
            if (key == "id") {
                id = member.scalar();
            } else if (key == "title") {
                title = member.scalar();
            } else if (key == "path") {
                path = member.scalar();
            } else if (key == "saved_at") {
                savedAt = member.scalar();
            }
        });
        // Converted only after all members were visited, so the order of the keys within an
        // element does not matter.
        auto idText = reader.text(id);
        auto titleText = reader.text(title);
        auto pathText = reader.text(path);
        const auto time = reader.time(savedAt, zone);
        if (idText && titleText && pathText && time) {
            entries.emplace_back(std::move(*idText), std::move(*titleText), std::move(*pathText),
                                 time->instant, time->notation);
        }
    };
    const auto failure = JsonReader::read(text, [&](JsonValue& root) {
        root.members([&](std::string_view key, JsonValue& member) {
            if (key == "entries") {
                // If the key comes up again, the later list replaces the earlier one instead of
                // being added to it.
                entries.clear();
                member.elements(readEntry);
            }
        });
    });
    // Entries collected before the failure are dropped too, so a damaged text gives an empty index
    // and not a partial one.
    if (failure) {
        return {};
    }
    // The constructor sorts, so the order in the file need not be trusted; surplus entries stay
    // until the next `addOrUpdate`.
    return RecentSessionIndex(std::move(entries));
}

}  // namespace corvane
