/*
 * Covers saving, loading and exporting a board from the page, together with the status messages
 * they show. Each request is finished by settling the executor, and the tests read the session or
 * the message afterwards. Exports differ in that the fake keeps their answers back until a test
 * sets a value, so a second press or a teardown can be placed while one is under way.
 */
#include <gtest/gtest.h>

#include "ui/BoardShellPageFixture.h"

namespace corvane {
namespace {

using testing_support::BoardShellPageFixture;

class BoardShellPageFilesTest : public BoardShellPageFixture {
  protected:
    void SetUp() override { startPage(); }
};

TEST_F(BoardShellPageFilesTest, SaveAndLoadShowTheirStatusOnce) {
    drag({{100, 100}, {200, 200}});
    const BoardItemPtr stroke = session().items().front();
    page_->saveCurrentSession("");
    settle();
    EXPECT_EQ(page_->transientMessage(), QStringLiteral("Saved /boards/Untitled.json"));
    EXPECT_EQ(page_->sessionFiles().recent().entries().size(), 1U);

    // The board is emptied first, so the one item found afterwards must have come from the file.
    page_->clearBoard();
    page_->loadSessionFromPath("/boards/Untitled.json");
    settle();
    EXPECT_EQ(page_->transientMessage(), QStringLiteral("Loaded /boards/Untitled.json"));
    ASSERT_EQ(session().items().size(), 1U);
    EXPECT_EQ(session().items().front(), stroke);

    page_->loadSessionFromPath("/boards/none.json");
    settle();
    EXPECT_TRUE(page_->transientMessage().startsWith(QStringLiteral("Load failed: ")));
    EXPECT_EQ(session().items().size(), 1U) << "a failed load leaves the board alone";
}

TEST_F(BoardShellPageFilesTest, ALoadedBoardKeepsTheModeTheHostIsIn) {
    drag({{100, 100}, {200, 200}});
    page_->saveCurrentSession("drawn");
    settle();
    // The mode changes after the save, so the board on file was drawn in a different mode from the
    // one the host is in at the load.
    page_->togglePointerMode();
    settle();
    ASSERT_EQ(session().interactionMode(), InteractionMode::pointer);

    page_->loadSessionFromPath("/boards/drawn.json");
    settle();
    EXPECT_EQ(session().items().size(), 1U);
    EXPECT_EQ(session().interactionMode(), InteractionMode::pointer)
        << "the host still passes clicks through";
    EXPECT_EQ(session().visibility(), BoardVisibility::visible);
}

TEST_F(BoardShellPageFilesTest, LoadingDropsTheStrokeInProgress) {
    drag({{10, 10}, {20, 20}});
    page_->saveCurrentSession("one");
    settle();
    // The press and the move leave a stroke open, with no pointer up before the load.
    page_->handlePointerDown(mouseAt(300, 300));
    page_->handlePointerMove(mouseAt(320, 320));
    page_->loadSessionFromPath("/boards/one.json");
    settle();
    EXPECT_FALSE(page_->activePointer());
    EXPECT_FALSE(page_->draftItem());
    // The rest of the dropped gesture still arrives. With no active pointer it must neither start
    // a draft nor add an item beside the loaded one.
    page_->handlePointerMove(mouseAt(340, 340));
    page_->handlePointerUp(mouseAt(340, 340));
    settle();
    EXPECT_EQ(session().items().size(), 1U) << "the dropped stroke is not committed";
}

TEST_F(BoardShellPageFilesTest, ExportUsesTheLogicalViewportAndRunsOnceAtATime) {
    // The ratio travels beside the size and is not multiplied into it: the request below stays at
    // 1280 by 720 with a ratio of 2, not 2560 by 1440.
    page_->setDevicePixelRatioSource([] { return 2.0; });
    drag({{10, 10}, {20, 20}});
    page_->setExportTargetPath("/exports/shot.png");
    page_->exportCurrentBoard();
    // Nothing has settled between the two calls, so the second one finds the first still running.
    page_->exportCurrentBoard();
    settle();
    ASSERT_EQ(fake_.exports.size(), 1U) << "a second press while exporting does nothing";
    EXPECT_EQ(fake_.exports[0].targetPath(), "/exports/shot.png");
    EXPECT_DOUBLE_EQ(fake_.exports[0].width(), 1280);
    EXPECT_DOUBLE_EQ(fake_.exports[0].height(), 720);
    EXPECT_DOUBLE_EQ(fake_.exports[0].pixelRatio(), 2.0);

    // The answer is given by hand, and until then the export counts as unfinished.
    fake_.heldExports.front().setValue(BoardExportResult::success("/exports/shot.png"));
    settle();
    EXPECT_EQ(page_->transientMessage(), QStringLiteral("Exported /exports/shot.png"));
    EXPECT_TRUE(page_->boardExport().status().has_value());
    page_->setExportTargetPath("/exports/other.png");
    EXPECT_FALSE(page_->boardExport().status().has_value()) << "a new path clears the status";
}

TEST_F(BoardShellPageFilesTest, AnAnswerAfterTheTeardownShowsNothing) {
    page_->exportCurrentBoard();
    settle();
    ASSERT_EQ(fake_.heldExports.size(), 1U) << "the export is still under way at the teardown";
    page_.reset();
    // Both records are copied after the page is gone, so anything its teardown logs or asks of the
    // host is not mistaken for a reaction to the late answer.
    const std::vector<std::string> eventsAtTeardown = fake_.eventNames();
    const std::vector<std::string> hostCallsAtTeardown = fake_.hostCalls;

    fake_.heldExports.front().setValue(BoardExportResult::success("/exports/board.png"));
    // A count above zero proves that work was really queued by the answer, without which the two
    // checks below would show nothing.
    EXPECT_GT(executor_.runUntilIdle(), 0U) << "the answer is delivered, to nobody";
    EXPECT_EQ(fake_.eventNames(), eventsAtTeardown) << "nothing is logged for the gone page";
    EXPECT_EQ(fake_.hostCalls, hostCallsAtTeardown) << "nothing is asked of the host";
}

}  // namespace
}  // namespace corvane
