/*
 * Checks the bounded in-memory history. It holds at most its capacity, drops the oldest event when
 * full, and returns lists with the oldest event first. Sensitive events are refused with an
 * exception that names their keys but not their values.
 */
#include "diagnostics/InMemoryDiagnosticLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagnostics/DiagnosticErrors.h"

namespace corvane {
namespace {

using ::testing::ElementsAre;

// The number becomes part of the name, so the order and the dropped events can be read from the
// names.
DiagnosticEvent numbered(int n) {
    return DiagnosticEvent(DiagnosticCategory::hotkey, "event." + std::to_string(n),
                           DiagnosticSeverity::info, Instant{}, {});
}

std::vector<std::string> recordedNames(const std::vector<DiagnosticEvent>& events) {
    std::vector<std::string> result;
    for (const auto& e : events) {
        result.push_back(e.name());
    }
    return result;
}

// With 150 events and a capacity of 100, events 0 to 49 are gone and 50 to 149 remain. Asking for
// 200 returns what is there, and asking for 2 gives the newest two, still oldest first.
TEST(InMemoryDiagnosticLoggerTest, KeepsTheNewestEventsUpToCapacityOldestFirst) {
    InMemoryDiagnosticLogger full(100);
    for (int i = 0; i < 150; ++i) {
        full.record(numbered(i));
    }
    const auto recent = full.recentEvents(200);
    ASSERT_EQ(recent.size(), 100u);
    EXPECT_EQ(recent.front().name(), "event.50");
    EXPECT_EQ(recent.back().name(), "event.149");
    EXPECT_THAT(recordedNames(full.recentEvents(2)), ElementsAre("event.148", "event.149"));

    InMemoryDiagnosticLogger partial(100);
    for (int i = 0; i < 30; ++i) {
        partial.record(numbered(i));
    }
    EXPECT_EQ(partial.recentEvents(200).size(), 30u);
    EXPECT_TRUE(partial.recentEvents(0).empty());
}

// The capacity is 2, so recording events 2 and 3 pushes event 1 out of the history. The list taken
// earlier must still hold it.
TEST(InMemoryDiagnosticLoggerTest, ARecentListIsASnapshot) {
    InMemoryDiagnosticLogger history(2);
    history.record(numbered(1));
    const auto before = history.recentEvents(10);
    history.record(numbered(2));
    history.record(numbered(3));
    EXPECT_THAT(recordedNames(before), ElementsAre("event.1"));
}

// The capacity applies to the initial list as well: of three events the first is dropped.
TEST(InMemoryDiagnosticLoggerTest, StartsWithTheNewestOfAGivenList) {
    const InMemoryDiagnosticLogger history(2, {numbered(1), numbered(2), numbered(3)});
    EXPECT_THAT(recordedNames(history.recentEvents(10)), ElementsAre("event.2", "event.3"));
}

TEST(InMemoryDiagnosticLoggerTest, RefusesASensitiveEventNamingOnlyItsKeys) {
    InMemoryDiagnosticLogger history(10);
    const DiagnosticEvent secret(DiagnosticCategory::settings, "settings.saved",
                                 DiagnosticSeverity::info, Instant{},
                                 {{"path", "/a"}, {"password", "hunter2"}});
    try {
        history.record(secret);
        FAIL() << "expected a DiagnosticArgumentError";
    } catch (const DiagnosticArgumentError& error) {
        EXPECT_EQ(error.name(), "event.properties");
        EXPECT_EQ(error.message(),
                  "Diagnostic logs must not include screen, audio, credential, or raw stroke "
                  "payloads.");
        // Keys appear in insertion order, harmless ones included.
        EXPECT_THAT(error.invalidValue(), ElementsAre("path", "password"));
        // The text of what() often ends up in other logs, so the secret value must not appear
        // there.
        EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos);
    }
    EXPECT_EQ(history.size(), 0u);
}

}  // namespace
}  // namespace corvane
