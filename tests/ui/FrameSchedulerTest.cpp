/*
 * Drives a FrameScheduler with a hand-run executor, so each test decides when the queued turn
 * happens. Requests and post-frame callbacks only queue work; the build function and the callbacks
 * run inside runUntilIdle(). The tests count or log what ran, which fixes how requests are merged,
 * the order of callbacks around a build, and the silence after destruction.
 */
#include "ui/FrameScheduler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

TEST(FrameSchedulerTest, RequestsBeforeAFrameAreServedByOneFrame) {
    toolkit::ManualExecutor executor;
    int builds = 0;
    FrameScheduler frames(executor, [&] { ++builds; });
    frames.scheduleFrame();
    frames.scheduleFrame();
    frames.scheduleFrame();
    EXPECT_EQ(builds, 0) << "a frame never runs inside the request";
    executor.runUntilIdle();
    EXPECT_EQ(builds, 1);
    // The first frame has used up the earlier requests, so a new one must queue a new turn: the
    // count goes from 1 to 2.
    frames.scheduleFrame();
    executor.runUntilIdle();
    EXPECT_EQ(builds, 2);
}

TEST(FrameSchedulerTest, CallbacksRunAfterTheNextFrameInTheOrderAdded) {
    toolkit::ManualExecutor executor;
    std::vector<std::string> log;
    // The build function is handed to the constructor before the scheduler exists, so it reaches
    // it through this pointer, which must be set before the executor runs.
    FrameScheduler* scheduler = nullptr;
    FrameScheduler frames(executor, [&] {
        log.push_back("build");
        // Added during the build: runs at the end of this very frame.
        scheduler->addPostFrameCallback([&] { log.push_back("during-build"); });
    });
    scheduler = &frames;
    frames.scheduleFrame();
    frames.addPostFrameCallback([&] {
        log.push_back("first");
        // Added by a callback: waits for a later turn, it does not run in this round.
        scheduler->addPostFrameCallback([&] { log.push_back("nested"); });
    });
    frames.addPostFrameCallback([&] { log.push_back("second"); });
    executor.runUntilIdle();
    EXPECT_EQ(log,
              (std::vector<std::string>{"build", "first", "second", "during-build", "nested"}));
}

TEST(FrameSchedulerTest, CallbacksWithoutAFrameGetATurnOfTheirOwn) {
    toolkit::ManualExecutor executor;
    int builds = 0;
    int callbacks = 0;
    FrameScheduler frames(executor, [&] { ++builds; });
    frames.addPostFrameCallback([&] { ++callbacks; });
    frames.addPostFrameCallback([&] { ++callbacks; });
    EXPECT_EQ(callbacks, 0);
    executor.runUntilIdle();
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(builds, 0) << "a callback does not cost a rebuild";
}

TEST(FrameSchedulerTest, NothingRunsAfterDispose) {
    toolkit::ManualExecutor executor;
    int builds = 0;
    int callbacks = 0;
    auto frames = std::make_unique<FrameScheduler>(executor, [&] { ++builds; });
    frames->scheduleFrame();
    frames->addPostFrameCallback([&] { ++callbacks; });
    // Both a frame and a callback are still queued on the executor here, so the turn that follows
    // has to find them cancelled.
    frames.reset();
    executor.runUntilIdle();
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(callbacks, 0);
}

}  // namespace
}  // namespace corvane
