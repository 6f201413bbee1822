/*
 * Counts how often the cache asks its router about an item, to show when a board is parted anew
 * and when the kept result is returned. Items the router accepts go into the native session and
 * the others into the vellum one. The result is kept for one pair of session and viewport, and a
 * change in either replaces it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/TestItems.h"
#include "ui/NativeInkSplitCache.h"

namespace corvane {
namespace {

// A router that counts its questions and refuses the item "refused".
class NativeInkSplitCacheTest : public ::testing::Test {
  protected:
    int questions = 0;
    // The lambda captures the fixture and bumps its counter, so questions is the measure of work
    // done: the board below has three items, and one parting costs three.
    NativeInkSplitCache cache{[this](const BoardItemPtr& item) {
        ++questions;
        return item->id() != "refused";
    }};
    const QSizeF viewport{1280, 720};
    const BoardSessionPtr board = BoardSession::newBoard()->replaceItems(
        ItemList{testing::makeStroke({testing::sampleAt(1, 1)}, 4.0, ToolKind::pen, "a"),
                 testing::makeStroke({testing::sampleAt(2, 2)}, 4.0, ToolKind::pen, "refused"),
                 testing::makeStroke({testing::sampleAt(3, 3)}, 4.0, ToolKind::pen, "b")});
};

TEST_F(NativeInkSplitCacheTest, AFrameAndItsSubmissionsPartTheBoardOnce) {
    const NativeInkFrameComposer::Split first = cache.of(board, viewport);
    const NativeInkFrameComposer::Split second = cache.of(board, viewport);
    // A newly built size with equal values must hit the cache too, so the viewport is compared by
    // value.
    const NativeInkFrameComposer::Split third = cache.of(board, QSizeF(1280, 720));
    EXPECT_EQ(questions, 3) << "one question per item, asked once";
    EXPECT_EQ(first.native->items().size(), 2U);
    ASSERT_EQ(first.vellum->items().size(), 1U);
    EXPECT_EQ(first.vellum->items().front()->id(), "refused");
    for (const NativeInkFrameComposer::Split& again : {second, third}) {
        // The same session objects come back, not just equal ones, so callers can compare pointers
        // to see that nothing changed.
        EXPECT_EQ(again.native, first.native);
        EXPECT_EQ(again.vellum, first.vellum);
    }
}

TEST_F(NativeInkSplitCacheTest, ANewSessionOrViewportIsPartedAgain) {
    struct Change {
        const char* what;
        BoardSessionPtr session;
        QSizeF viewport;
    };
    // Holds the same items as the board but is another session object, which is enough to have it
    // parted again.
    const BoardSessionPtr hidden = board->copyWith({.visibility = BoardVisibility::hidden});
    // The order matters, as each step differs from the one before it in session or viewport. Going
    // back to an earlier pair costs three questions again, because only the latest result is kept.
    // A viewport without width is parted and kept like the others.
    const std::vector<Change> changes = {
        {"another viewport", board, QSizeF(800, 600)},
        {"the same items in another session", hidden, QSizeF(800, 600)},
        {"back to the first session", board, QSizeF(800, 600)},
        {"no width", board, QSizeF(0, 600)},
        {"back to the first viewport", board, viewport},
    };
    cache.of(board, viewport);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const int before = questions;
        const BoardSessionPtr native = cache.of(change.session, change.viewport).native;
        EXPECT_EQ(questions, before + 3) << "parted again";
        EXPECT_EQ(cache.of(change.session, change.viewport).native, native);
        EXPECT_EQ(questions, before + 3) << "and kept for the next use";
    }
}

}  // namespace
}  // namespace corvane
