/*
 * Checks how the recent-session index orders, replaces and drops its entries, both when built by
 * additions and when decoded from JSON text. The index works as a value: each addition returns a
 * new index, which the tests assign back or chain. Adding trims the list to twenty, whereas
 * decoding keeps every readable entry and passes over the rest.
 */
#include "workflow/RecentSessionIndex.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "SessionTestSupport.h"

namespace corvane {
namespace {

RecentSessionEntry entry(const std::string& path, std::int64_t micros,
                         const std::string& id = "id") {
    return RecentSessionEntry(id, "title", path, instantFromEpochMicros(micros));
}

std::vector<std::string> paths(const RecentSessionIndex& index) {
    std::vector<std::string> out;
    for (const auto& e : index.entries()) {
        out.push_back(e.path());
    }
    return out;
}

// Micros rise with i, so of 0 to 24 the five oldest, /s/0 to /s/4, drop out. Adding /s/10 again
// replaces its old entry, so the size stays at 20 and /s/5 is not pushed out.
TEST(RecentSessionIndexAddOrUpdate, ReplacesTheSamePathAndKeepsTheNewestTwenty) {
    RecentSessionIndex index;
    for (int i = 0; i < 25; ++i) {
        index = index.addOrUpdate(entry("/s/" + std::to_string(i), i));
    }
    ASSERT_EQ(index.entries().size(), 20u);
    EXPECT_EQ(index.entries().front().path(), "/s/24");
    EXPECT_EQ(index.entries().back().path(), "/s/5");

    // A later save to a known path moves it to the front, once.
    index = index.addOrUpdate(entry("/s/10", 100, "again"));
    EXPECT_EQ(index.entries().size(), 20u);
    EXPECT_EQ(index.entries().front().path(), "/s/10");
    EXPECT_EQ(index.entries().front().id(), "again");
    const std::vector<std::string> listed = paths(index);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "/s/10"), 1);
}

TEST(RecentSessionIndexAddOrUpdate, AnEntryOfAnEarlierTimeSortsBelowNewerOnes) {
    const RecentSessionIndex index =
        RecentSessionIndex().addOrUpdate(entry("/s/b", 20)).addOrUpdate(entry("/s/a", 10));
    EXPECT_EQ(paths(index), (std::vector<std::string>{"/s/b", "/s/a"}));
    // At equal times the new entry goes first.
    EXPECT_EQ(paths(index.addOrUpdate(entry("/s/c", 20))),
              (std::vector<std::string>{"/s/c", "/s/b", "/s/a"}));
}

// The 22 good entries are written oldest first and must come back newest first, past the twenty
// that adding allows. Neither the schema version 99 nor an empty title stops an entry from being
// read.
TEST(RecentSessionIndexFromJson, SkipsUnreadableEntriesAndSortsWithoutALimit) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (int i = 0; i < 22; ++i) {
        // Seconds are padded to two digits, so i = 5 gives 10:00:05.000.
        entries.push_back({{"id", std::to_string(i)},
                           {"title", ""},
                           {"path", "/s/" + std::to_string(i)},
                           {"saved_at", "2025-03-01T10:00:" + std::string(i < 10 ? "0" : "") +
                                            std::to_string(i) + ".000"}});
    }
    // Four entries to be skipped: a bare text, a number as id, a time that does not parse, and a
    // missing path.
    entries.push_back("not an object");
    entries.push_back({{"id", 1}, {"title", "t"}, {"path", "/p"}, {"saved_at", "2025-03-01"}});
    entries.push_back({{"id", "x"}, {"title", "t"}, {"path", "/p"}, {"saved_at", "soon"}});
    entries.push_back({{"id", "x"}, {"title", "t"}, {"saved_at", "2025-03-01T10:00:00"}});

    const RecentSessionIndex index = RecentSessionIndex::decode(
        nlohmann::ordered_json({{"schema_version", 99}, {"entries", entries}}).dump());
    ASSERT_EQ(index.entries().size(), 22u);
    EXPECT_EQ(index.entries().front().path(), "/s/21");
    EXPECT_EQ(index.entries().back().path(), "/s/0");
    EXPECT_TRUE(index.entries().back().title().empty());

    // A wrong type for the entries, a wrong root, cut-off JSON and empty text all give an empty
    // index.
    for (const char* text : {R"({"entries": "none"})", R"([])", R"({"entries": [)", ""}) {
        EXPECT_TRUE(RecentSessionIndex::decode(text).entries().empty()) << text;
    }
}

}  // namespace
}  // namespace corvane
