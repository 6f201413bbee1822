#include "app/controllers/BoardExportCoordinator.h"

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

// The coordinator stands last because its callbacks use the members above it: they are built
// before it and destroyed after it.
struct Harness {
    ManualExecutor executor;
    std::vector<BoardExportConfig> configs;
    std::vector<Promise<BoardExportResult>> exports;
    int changes = 0;
    BoardExportCoordinator coordinator{[this](BoardSessionPtr, BoardExportConfig config) {
                                           configs.push_back(std::move(config));
                                           // The promise stays in the list, where finish can
                                           // settle it, and only its future goes to the
                                           // coordinator.
                                           return exports.emplace_back(executor).future();
                                       },
                                       [this] { ++changes; }, "/d/Exports/corvane-board.png"};

    // Settles the newest export, with the result if there is one and otherwise with an exception
    // carrying the raised text, then runs the executor so that the coordinator can react. At least
    // one export must have reached the exporter.
    Text finish(const Future<Text>& pending, std::optional<BoardExportResult> result,
                const char* raised = "") {
        if (result) {
            exports.back().setValue(*result);
        } else {
            exports.back().setError(std::make_exception_ptr(std::runtime_error(raised)));
        }
        executor.runUntilIdle();
        EXPECT_TRUE(pending.isReady());
        return pending.peek()->value();
    }
};

TEST(BoardExportCoordinatorTest, ExportsTheBoardAtTheTargetPathWithTheGivenSize) {
    Harness h;
    const Future<Text> pending = h.coordinator.exportBoard(BoardSession::newBoard(), 1280, 720, 2);

    // The export has begun before the executor has run at all: the flag is set and the exporter
    // has already been called.
    EXPECT_TRUE(h.coordinator.exporting());
    ASSERT_EQ(h.configs.size(), 1U);
    const BoardExportConfig& config = h.configs[0];
    EXPECT_EQ(config.targetPath(), "/d/Exports/corvane-board.png");
    EXPECT_EQ(config.format(), BoardExportFormat::png);
    EXPECT_EQ(config.width(), 1280.0);
    EXPECT_EQ(config.height(), 720.0);
    EXPECT_EQ(config.pixelRatio(), 2.0);
    EXPECT_EQ(config.overlayPolicy(), BoardExportOverlayPolicy::annotationWithBoardBackground);

    EXPECT_EQ(h.finish(pending, BoardExportResult::success("/d/Exports/corvane-board.png")),
              "Exported /d/Exports/corvane-board.png");
    EXPECT_FALSE(h.coordinator.exporting());
    EXPECT_EQ(h.coordinator.status(), "Exported /d/Exports/corvane-board.png");
}

TEST(BoardExportCoordinatorTest, FailuresAndRaisesBecomeTextsAndFreeTheNextExport) {
    Harness h;
    Future<Text> pending = h.coordinator.exportBoard(BoardSession::newBoard(), 10, 10, 1);
    EXPECT_EQ(h.finish(pending, BoardExportResult::failed(BoardExportFailure(
                                    BoardExportFailureCode::emptyBoard, "Board is empty."))),
              "Export failed: Board is empty.");

    // Starting again right after a failure works only if the coordinator has let go of the failed
    // export.
    pending = h.coordinator.exportBoard(BoardSession::newBoard(), 10, 10, 1);
    EXPECT_EQ(h.finish(pending, std::nullopt, "encoder crashed"), "Export failed: encoder crashed");
    EXPECT_FALSE(h.coordinator.exporting());

    pending = h.coordinator.exportBoard(BoardSession::newBoard(), 10, 10, 1);
    EXPECT_EQ(h.configs.size(), 3U);
    // The exception has an empty message here, and the text falls back to "unknown error".
    EXPECT_EQ(h.finish(pending, std::nullopt), "Export failed: unknown error");
}

TEST(BoardExportCoordinatorTest, ExportWhileOneRunsAnswersNoneAndChangesNothing) {
    Harness h;
    const Future<Text> first = h.coordinator.exportBoard(BoardSession::newBoard(), 10, 10, 1);
    // Read after the first export has begun, so notifications from its start are not counted
    // below.
    const int changes = h.changes;

    const Future<Text> second = h.coordinator.exportBoard(BoardSession::newBoard(), 10, 10, 1);
    h.executor.runUntilIdle();

    ASSERT_TRUE(second.isReady());
    // The refused call answers at once with no text and does not reach the exporter, so the
    // configuration count stays at one.
    EXPECT_EQ(second.peek()->value(), std::nullopt);
    EXPECT_EQ(h.configs.size(), 1U);
    EXPECT_EQ(h.changes, changes);
    EXPECT_TRUE(h.coordinator.exporting());
    // The refused call must not have disturbed the first export, which can still be settled.
    h.finish(first, BoardExportResult::success("/x.png"));
}

TEST(BoardExportCoordinatorTest, TargetPathChangesClearTheStatusUntilDisposed) {
    Harness h;
    // The export is started while the arguments are evaluated, so its promise is already the last
    // in the list when finish settles it.
    h.finish(h.coordinator.exportBoard(BoardSession::newBoard(), 10, 10, 1),
             BoardExportResult::success("/x.png"));
    const int changes = h.changes;

    // The leading space has to survive: the path is kept as given, not trimmed.
    h.coordinator.setTargetPath(" /tmp/other.png");
    EXPECT_EQ(h.coordinator.targetPath(), " /tmp/other.png");
    EXPECT_EQ(h.coordinator.status(), std::nullopt);
    EXPECT_EQ(h.changes, changes + 1);

    const Future<Text> pending = h.coordinator.exportBoard(BoardSession::newBoard(), 10, 10, 1);
    EXPECT_EQ(h.configs.back().targetPath(), " /tmp/other.png");
    // Disposed while the export is still open, so its result arrives afterwards: the caller gets
    // no text and the status stays empty.
    h.coordinator.dispose();
    h.coordinator.setTargetPath("/ignored.png");
    EXPECT_EQ(h.finish(pending, BoardExportResult::success("/tmp/other.png")), std::nullopt);
    EXPECT_EQ(h.coordinator.targetPath(), " /tmp/other.png");
    EXPECT_EQ(h.coordinator.status(), std::nullopt);
    // One change came from the new path. Starting the export, disposing, the ignored path and the
    // late result add just one more between them.
    EXPECT_EQ(h.changes, changes + 2);
}

}  // namespace
}  // namespace corvane
