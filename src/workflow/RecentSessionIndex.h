#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "time/TimeNotation.h"

namespace corvane {

// One saved session as the recent-session list shows it. Immutable.
class RecentSessionEntry {
  public:
    // `savedAtNotation` is how the time was written where it was read from (saves are local).
    RecentSessionEntry(std::string id, std::string title, std::string path, Instant savedAt,
                       TimeNotation savedAtNotation = TimeNotation::local)
        : id_(std::move(id)),
          title_(std::move(title)),
          path_(std::move(path)),
          savedAt_(savedAt),
          savedAtNotation_(savedAtNotation) {}

    const std::string& id() const { return id_; }
    const std::string& title() const { return title_; }
    // The full path of the session file.
    const std::string& path() const { return path_; }
    Instant savedAt() const { return savedAt_; }
    TimeNotation savedAtNotation() const { return savedAtNotation_; }

  private:
    std::string id_;
    std::string title_;
    std::string path_;
    Instant savedAt_;
    TimeNotation savedAtNotation_;
};

// The recent sessions, newest first: the content of "recent-sessions.json" (the 20 newest saves)
// and the list the user picks from. Immutable; every change makes a new index.
class RecentSessionIndex {
  public:
    static constexpr std::size_t kMaxEntries = 20;
    static constexpr int kSchemaVersion = 1;

    RecentSessionIndex() = default;
    // The entries as given, sorted newest first (entries saved at the same instant keep their
    // order). No limit is applied.
    explicit RecentSessionIndex(std::vector<RecentSessionEntry> entries);

    const std::vector<RecentSessionEntry>& entries() const { return entries_; }

    // The entry first, then every existing entry with another path; newest first; the 20
    // newest kept. An entry saved at the same instant as others goes before them.
    RecentSessionIndex addOrUpdate(RecentSessionEntry entry) const;

    // The file's text: {"schema_version": 1, "entries": [{"id", "title", "path", "saved_at"},
    // ...]}, the save times as local ISO 8601 texts.
    std::string encode() const;

    // The index of a file's text, leniently: "entries" if it is an array; elements that are not
    // objects with texts under "id", "title" and "path" and a readable time under "saved_at" are
    // skipped. No limit. Text that is not a JSON object gives an empty index.
    static RecentSessionIndex decode(std::string_view text);

  private:
    std::vector<RecentSessionEntry> entries_;
};

}  // namespace corvane
