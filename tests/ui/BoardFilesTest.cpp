/*
 * Drives saving, loading and exporting of a board against a fake host and checks what the page is
 * told. Requests and answers travel through a manual executor, so nothing arrives until a test
 * runs it, and a test can act while an answer is still on its way. The page's callbacks write into
 * the fixture's fields, which the tests then read.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/async/ManualExecutor.h"
#include "ui/BoardFiles.h"
#include "ui/FakeBootstrap.h"

namespace corvane {
namespace {

using testing_support::FakeBootstrap;

// The board's files over the fake host, with a page that writes down what it is told.
class BoardFilesTest : public ::testing::Test {
  protected:
    BoardFilesTest() : fake_(executor_) {}

    // Built on first use, so a test can change the bootstrap beforehand, as the one without an
    // exporter does.
    BoardFiles& files() {
        if (!files_) {
            files_ = std::make_unique<BoardFiles>(
                fake_.bootstrap, executor_,
                BoardFiles::Page{
                    .changed = [this] { ++changes_; },
                    .applyLoaded =
                        [this](const BoardSessionPtr& loaded) { applied_.push_back(loaded); },
                    .showMessage = [this](const std::string& text) { messages_.push_back(text); },
                    .alive = [this] { return alive_; }});
        }
        return *files_;
    }

    // Declared before fake_, whose constructor takes it; members are initialised in the order of
    // their declaration.
    toolkit::ManualExecutor executor_;
    FakeBootstrap fake_;
    BoardSessionPtr board_ = BoardSession::newBoard();
    bool alive_ = true;
    int changes_ = 0;
    std::vector<BoardSessionPtr> applied_;
    std::vector<std::string> messages_;
    std::unique_ptr<BoardFiles> files_;
};

TEST_F(BoardFilesTest, AHostWithoutAnExporterAnswersWithAFailureThatShutsNothingOut) {
    fake_.bootstrap->exportBoard = nullptr;
    files().exportBoard(board_, QSizeF(1280, 720), 1.0);
    executor_.runUntilIdle();
    EXPECT_EQ(messages_, (std::vector<std::string>{"Export failed: export is unavailable"}));
    EXPECT_FALSE(files().exporter().exporting()) << "the next export may run";
}

TEST_F(BoardFilesTest, OnlyABoardThatLoadedReplacesTheCurrentOne) {
    files().save(board_, "talk");
    executor_.runUntilIdle();
    files().load("/boards/missing.json");
    executor_.runUntilIdle();
    // The failed load hands no board to the page; it leaves just a message.
    EXPECT_TRUE(applied_.empty());
    files().load("/boards/talk.json");
    executor_.runUntilIdle();
    ASSERT_EQ(applied_.size(), 1U);
    EXPECT_EQ(applied_.front(), board_);
    ASSERT_EQ(messages_.size(), 3U);
    EXPECT_EQ(messages_[0], "Saved /boards/talk.json");
    // rfind with position 0 tests for a prefix, which leaves the wording of the reason open.
    EXPECT_EQ(messages_[1].rfind("Load failed: ", 0), 0U) << messages_[1];
    EXPECT_EQ(messages_[2], "Loaded /boards/talk.json");
}

// A second export while one runs is dropped without a word, and an answer that comes after the
// page went tells it nothing.
TEST_F(BoardFilesTest, ADroppedRequestAndALateAnswerShowNothing) {
    files().exportBoard(board_, QSizeF(1280, 720), 2.0);
    // The executor has not run yet, so the first export is still under way and this one never
    // reaches the host.
    files().exportBoard(board_, QSizeF(1280, 720), 2.0);
    executor_.runUntilIdle();
    ASSERT_EQ(fake_.exports.size(), 1U);
    EXPECT_DOUBLE_EQ(fake_.exports[0].width(), 1280);
    EXPECT_DOUBLE_EQ(fake_.exports[0].pixelRatio(), 2.0);
    EXPECT_TRUE(messages_.empty());

    alive_ = false;
    // Starting the export may have counted changes already, so the late answer is measured against
    // this number and not against 0.
    const int changesBefore = changes_;
    fake_.heldExports.front().setValue(BoardExportResult::success("/exports/board.png"));
    executor_.runUntilIdle();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(changes_, changesBefore);
}

}  // namespace
}  // namespace corvane
