/*
 * Drives a SessionFileCoordinator through saves, loads and recent-list refreshes without touching
 * a disk. The harness hands it callbacks that record their arguments and return futures whose
 * promises the test still holds, so each test decides when and how the store answers. A test
 * settles a promise, runs the ManualExecutor so the answer travels on, then reads the returned
 * text, the status or the recorded calls. A save needs two such rounds, because a recent-list
 * request follows the store's answer and the save's text waits for it.
 */
#include "app/controllers/SessionFileCoordinator.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

using toolkit::Future;
using toolkit::ManualExecutor;
using toolkit::Promise;
using Text = std::optional<std::string>;

// The index holds a single entry, so a test can recognise it by a size of 1 or by its title.
RecentSessionIndex indexOf(std::string title) {
    return RecentSessionIndex({RecentSessionEntry("id", std::move(title), "/s/a.json", {})});
}

// The code is writeFailed even where a caller uses it for a listing that could not be read; the
// tests that use it compare texts, not codes.
BoardSessionStoreFailure failure(std::string message) {
    return BoardSessionStoreFailure(BoardSessionStoreFailureCode::writeFailed, std::move(message));
}

// The page's side: store calls answered through promises the test settles, and what the
// coordinator told the page.
struct SessionFilesHarness {
    // Declared first, so it is destroyed last, after the promises and the coordinator that were
    // built around it.
    ManualExecutor executor;
    std::vector<std::string> savedTitles;
    std::vector<std::string> loadedPaths;
    // Each store call appends one promise, so back() is the newest request and an empty list means
    // that the store was not asked.
    std::vector<Promise<BoardSessionSaveResult>> saves;
    std::vector<Promise<BoardSessionLoadResult>> loads;
    std::vector<Promise<RecentSessionsResult>> listings;
    std::vector<BoardSessionPtr> applied;
    int changes = 0;
    // Declared last so that the lists its callbacks write to exist before it and outlive it. The
    // callbacks capture this, so a harness must stay where it was built and not be copied or
    // moved.
    SessionFileCoordinator coordinator{{
        .saveSession =
            [this](BoardSessionPtr, std::string title) {
                // This records the title as the coordinator passes it on, which is how the tests
                // see what became of the caller's text.
                savedTitles.push_back(std::move(title));
                // The future is taken from the promise stored in the list, so settling
                // saves.back() later answers this very call.
                return saves.emplace_back(executor).future();
            },
        .loadSession =
            [this](std::string path) {
                loadedPaths.push_back(std::move(path));
                return loads.emplace_back(executor).future();
            },
        .recentSessions = [this] { return listings.emplace_back(executor).future(); },
        .onChanged = [this] { ++changes; },
        .applyLoadedSession = [this](const BoardSessionPtr& s) { applied.push_back(s); },
    }};

    // Reads a settled answer. A future that is pending or holds an error gives "<not answered>"
    // and not nullopt, because nullopt is itself a real answer here: that of a request that was
    // dropped.
    template <class T>
    static Text answerOf(const Future<T>& future) {
        // An ASSERT cannot be used in a function that returns a value, so the check continues and
        // the next line guards the read itself.
        EXPECT_TRUE(future.isReady());
        return future.isReady() && future.peek()->hasValue() ? future.peek()->value()
                                                             : Text("<not answered>");
    }

    // Settles the newest save, then the recent-list refresh that follows it.
    Text finishSave(const Future<Text>& pending, BoardSessionSaveResult result) {
        // The order matters. The first run lets the coordinator take the store's result and ask
        // for the recent list; only then is listings.back() the promise of this save. Without that
        // run it would be an older promise, or the list would still be empty.
        saves.back().setValue(std::move(result));
        executor.runUntilIdle();
        listings.back().setValue(RecentSessionsResult::listed(indexOf("fresh")));
        executor.runUntilIdle();
        return answerOf(pending);
    }
};

// Each row is one outcome of a save and of the refresh after it. The expected text must come back
// both as the future's answer and as the coordinator's status.
TEST(SessionFileCoordinatorTest, SaveTextsFollowTheStoreResult) {
    struct Case {
        const char* name;
        std::optional<BoardSessionSaveResult> result;  // none: the save raised
        // Read only when result is empty. An empty string here makes an exception without a
        // message, which has to come out as "unknown error".
        const char* raised;
        // Makes the refresh after the save fail. The "failed" row sets it too but expects just
        // "Save failed: disk full": a refresh failure is added to the text of a successful save
        // only.
        bool listingFails;
        std::string text;
    };
    // Notes on a successful save add up in a fixed order, history first and refresh second, as the
    // "both" row shows. The history failure's own message, "index", does not appear in the text,
    // whereas a failed save shows its message.
    const std::vector<Case> cases = {
        {"saved", BoardSessionSaveResult::saved("/s/t.json", std::nullopt), "", false,
         "Saved /s/t.json"},
        {"index not written", BoardSessionSaveResult::saved("/s/t.json", failure("index")), "",
         false, "Saved /s/t.json; recent session history could not be saved"},
        {"recent list not refreshed", BoardSessionSaveResult::saved("/s/t.json", std::nullopt), "",
         true, "Saved /s/t.json; recent sessions could not be refreshed"},
        {"both", BoardSessionSaveResult::saved("/s/t.json", failure("index")), "", true,
         "Saved /s/t.json; recent session history could not be saved; recent sessions could "
         "not be refreshed"},
        {"failed", BoardSessionSaveResult::failed("/s/t.json", failure("disk full")), "", true,
         "Save failed: disk full"},
        {"failed without message", BoardSessionSaveResult::failed("/s/t.json", failure("")), "",
         false, "Save failed: unknown error"},
        {"raised", std::nullopt, "store gone", false, "Save failed: store gone"},
        {"raised without message", std::nullopt, "", false, "Save failed: unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each row starts with an empty recent list, which the size check at the
        // end of the loop relies on.
        SessionFilesHarness h;
        const Future<Text> pending = h.coordinator.save(BoardSession::newBoard(), "Talk");
        // The flag must be up as soon as save() returns, before the executor has run anything.
        EXPECT_TRUE(h.coordinator.saving());
        if (c.result) {
            h.saves.back().setValue(*c.result);
        } else {
            h.saves.back().setError(std::make_exception_ptr(std::runtime_error(c.raised)));
        }
        // Brings the store's answer to the coordinator, which then asks for the recent list. It
        // does so after a failed or raised save as well, so listings.back() is valid in every row.
        h.executor.runUntilIdle();
        if (c.listingFails) {
            h.listings.back().setValue(RecentSessionsResult::failed(failure("unreadable")));
        } else {
            h.listings.back().setValue(RecentSessionsResult::listed(indexOf("fresh")));
        }
        h.executor.runUntilIdle();

        EXPECT_EQ(SessionFilesHarness::answerOf(pending), c.text);
        EXPECT_EQ(h.coordinator.status(), c.text);
        EXPECT_FALSE(h.coordinator.saving());
        // A failed refresh leaves the list as empty as it started; a good one brings the single
        // entry of indexOf().
        EXPECT_EQ(h.coordinator.recent().entries().size(), c.listingFails ? 0U : 1U);
    }
}

// The title is cleaned before it goes to the store, and the cleaned form is what title() reports:
// spaces and a tab become "Untitled", and " Review " becomes "Review".
TEST(SessionFileCoordinatorTest, BlankTitleSavesAsUntitledAndKeepsIt) {
    SessionFilesHarness h;
    const Future<Text> pending = h.coordinator.save(BoardSession::newBoard(), "  \t ");
    EXPECT_EQ(h.finishSave(pending, BoardSessionSaveResult::saved("/s/u.json", std::nullopt)),
              "Saved /s/u.json");
    EXPECT_EQ(h.savedTitles, std::vector<std::string>{"Untitled"});
    EXPECT_EQ(h.coordinator.title(), "Untitled");

    // This save is accepted because finishSave() has completed the one before; a save started
    // while another runs would be dropped.
    const Future<Text> next = h.coordinator.save(BoardSession::newBoard(), " Review ");
    h.finishSave(next, BoardSessionSaveResult::saved("/s/r.json", std::nullopt));
    EXPECT_EQ(h.savedTitles.back(), "Review");
    EXPECT_EQ(h.coordinator.title(), "Review");
}

TEST(SessionFileCoordinatorTest, SecondRequestOfAKindIsDroppedButASaveAndALoadRunTogether) {
    SessionFilesHarness h;
    const Future<Text> save = h.coordinator.save(BoardSession::newBoard(), "a");
    const Future<Text> load = h.coordinator.load("/s/a.json");
    const Future<Text> secondSave = h.coordinator.save(BoardSession::newBoard(), "b");
    const Future<Text> secondLoad = h.coordinator.load("/s/b.json");
    // No store promise is settled yet, so this run can complete the two dropped requests but not
    // the first save and load.
    h.executor.runUntilIdle();

    EXPECT_EQ(SessionFilesHarness::answerOf(secondSave), std::nullopt);
    EXPECT_EQ(SessionFilesHarness::answerOf(secondLoad), std::nullopt);
    // A dropped request does not reach the store: "b" and "/s/b.json" were not recorded.
    EXPECT_EQ(h.savedTitles.size(), 1U);
    EXPECT_EQ(h.loadedPaths.size(), 1U);
    EXPECT_TRUE(h.coordinator.saving());
    EXPECT_TRUE(h.coordinator.loading());

    // A blank path is answered even while a load runs, and never reaches the store.
    const Future<Text> blank = h.coordinator.load("   ");
    h.executor.runUntilIdle();
    EXPECT_EQ(SessionFilesHarness::answerOf(blank), "Load failed: session path is required");
    EXPECT_EQ(h.loadedPaths.size(), 1U);

    const BoardSessionPtr loaded = BoardSession::newBoard();
    // The load is answered before the save although it started later, so neither waits for the
    // other. A migrated file gives the same text as one read as it was.
    h.loads.back().setValue(
        BoardSessionLoadResult::loaded(BoardSessionLoadStatus::migrated, loaded));
    h.executor.runUntilIdle();
    EXPECT_EQ(SessionFilesHarness::answerOf(load), "Loaded /s/a.json");
    EXPECT_EQ(h.finishSave(save, BoardSessionSaveResult::saved("/s/a2.json", std::nullopt)),
              "Saved /s/a2.json");
}

TEST(SessionFileCoordinatorTest, LoadAppliesOnlyASessionThatWasRead) {
    SessionFilesHarness h;
    const Future<Text> ok = h.coordinator.load("  /s/talk.corvane-board.json ");
    // Checked before the executor runs: load() trims the path and asks the store during the call
    // itself, so loads.back() below is already there.
    EXPECT_EQ(h.loadedPaths, std::vector<std::string>{"/s/talk.corvane-board.json"});
    const BoardSessionPtr loaded = BoardSession::newBoard();
    h.loads.back().setValue(BoardSessionLoadResult::loaded(BoardSessionLoadStatus::loaded, loaded));
    h.executor.runUntilIdle();
    EXPECT_EQ(SessionFilesHarness::answerOf(ok), "Loaded /s/talk.corvane-board.json");
    EXPECT_EQ(h.applied, std::vector<BoardSessionPtr>{loaded});

    const Future<Text> missing = h.coordinator.load("/s/none.json");
    h.loads.back().setValue(BoardSessionLoadResult::failed(BoardSessionStoreFailure(
        BoardSessionStoreFailureCode::fileMissing, "Session file does not exist.")));
    h.executor.runUntilIdle();
    EXPECT_EQ(SessionFilesHarness::answerOf(missing), "Load failed: Session file does not exist.");

    const Future<Text> raised = h.coordinator.load("/s/x.json");
    h.loads.back().setError(std::make_exception_ptr(std::runtime_error("read error")));
    h.executor.runUntilIdle();
    EXPECT_EQ(SessionFilesHarness::answerOf(raised), "Load failed: read error");
    EXPECT_FALSE(h.coordinator.loading());
    // Still the one session from the first load, so neither the reported failure nor the exception
    // applied anything.
    EXPECT_EQ(h.applied.size(), 1U);
}

// The store may answer after dispose(). The waiting futures must still complete, with nullopt,
// while the status, the page and the recent list stay untouched.
TEST(SessionFileCoordinatorTest, AfterDisposeAnswersAreDroppedSilently) {
    SessionFilesHarness h;
    const Future<Text> save = h.coordinator.save(BoardSession::newBoard(), "a");
    const Future<Text> load = h.coordinator.load("/s/a.json");
    // Taken before dispose(), so the later comparison also shows that disposing does not notify
    // the page.
    const int changesBefore = h.changes;
    h.coordinator.dispose();

    h.saves.back().setValue(BoardSessionSaveResult::saved("/s/a.json", std::nullopt));
    h.loads.back().setValue(
        BoardSessionLoadResult::loaded(BoardSessionLoadStatus::loaded, BoardSession::newBoard()));
    h.executor.runUntilIdle();

    EXPECT_EQ(SessionFilesHarness::answerOf(save), std::nullopt);
    EXPECT_EQ(SessionFilesHarness::answerOf(load), std::nullopt);
    EXPECT_EQ(h.coordinator.status(), std::nullopt);
    EXPECT_TRUE(h.applied.empty());
    // The late save result did not start the refresh that normally follows a save.
    EXPECT_TRUE(h.listings.empty());
    EXPECT_EQ(h.changes, changesBefore);

    // Before dispose() a blank path gets an error text; afterwards even this answer, which needs
    // no store, is nullopt.
    const Future<Text> blank = h.coordinator.load("");
    h.executor.runUntilIdle();
    EXPECT_EQ(SessionFilesHarness::answerOf(blank), std::nullopt);
}

TEST(SessionFileCoordinatorTest, ARecentListThatCannotBeReadKeepsTheShownOne) {
    SessionFilesHarness h;
    h.coordinator.refreshRecent();
    h.listings.back().setValue(RecentSessionsResult::listed(indexOf("kept")));
    h.executor.runUntilIdle();
    // Counted after the good list has arrived, so the final check concerns the failed refresh
    // alone.
    const int changes = h.changes;

    const Future<void> failed = h.coordinator.refreshRecent();
    h.listings.back().setError(std::make_exception_ptr(std::runtime_error("gone")));
    h.executor.runUntilIdle();

    ASSERT_TRUE(failed.isReady());
    // The error ends inside the coordinator: the refresh completes normally, and the caller has no
    // exception to handle.
    EXPECT_TRUE(failed.peek()->hasValue());
    ASSERT_EQ(h.coordinator.recent().entries().size(), 1U);
    EXPECT_EQ(h.coordinator.recent().entries()[0].title(), "kept");
    EXPECT_EQ(h.changes, changes);
}

}  // namespace
}  // namespace corvane
