/*
 * Drives the submission controller and the submit scheduler on a manually run executor, so queued
 * work and timers move only when a test runs or advances it. In the first fixture the controller
 * gets callbacks to clear, prepare and submit; the test keeps the promises behind their futures
 * and plays the host. A request prepares a numbered frame, the submit callback records it, and
 * answerHost completes the oldest open submission, whose result then comes back through the
 * frame's own callback. The second fixture reads the scheduler's clock from the same executor,
 * which makes throttle and resync times exact.
 */
#include "app/controllers/NativeInkSubmissionController.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <vector>

#include "app/controllers/NativeInkSubmitScheduler.h"
#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

using toolkit::Future;
using toolkit::Promise;

// A controller whose host answers when the test says so.
class NativeInkSubmissionControllerTest : public ::testing::Test {
  protected:
    // The callbacks capture the fixture and write to its members, so a test can change the flags
    // between requests and the next prepare sees the change.
    NativeInkSubmissionControllerTest() {
        controller = std::make_shared<NativeInkSubmissionController>(
            NativeInkSubmissionController::Callbacks{
                [this] {
                    ++clears;
                    // Each clear gets a new promise, since a promise can be completed only once.
                    // The one built with the fixture merely gives the member a valid start value.
                    clearAnswer = Promise<void>(executor);
                    return clearAnswer.future();
                },
                [this]() -> std::optional<NativeInkSubmission> {
                    // Neither the error path nor the empty path touches the frame counter, so
                    // sequence numbers stay gapless and count only frames that were really
                    // prepared.
                    if (prepareFails) {
                        throw std::runtime_error("prepare broke");
                    }
                    if (nothingToSend) {
                        return std::nullopt;
                    }
                    NativeInkFrame frame;
                    frame.sequence = ++prepared;
                    return NativeInkSubmission{frame, [this](const NativeInkSubmitResult& result) {
                                                   results.push_back(result.commandCount);
                                               }};
                },
                [this](const NativeInkFrame& frame) {
                    submitted.push_back(frame.sequence);
                    // Open answers are kept in the order of submission, which lets answerHost
                    // complete the oldest one first.
                    hostAnswers.emplace_back(executor);
                    return hostAnswers.back().future();
                }},
            executor);
    }

    // Needs at least one open submission, because taking the front of an empty deque is undefined.
    // The completed promise is removed before the executor runs: that run may send the next frame
    // and append its promise.
    void answerHost(std::int64_t commandCount) {
        NativeInkSubmitResult result;
        result.commandCount = commandCount;
        hostAnswers.front().setValue(result);
        hostAnswers.pop_front();
        executor.runUntilIdle();
    }

    // Declared first and so destroyed last, after the controller and the promises that were built
    // with it.
    toolkit::ManualExecutor executor;
    std::shared_ptr<NativeInkSubmissionController> controller;
    std::deque<Promise<NativeInkSubmitResult>> hostAnswers;
    Promise<void> clearAnswer{executor};
    std::vector<std::int64_t> submitted;
    std::vector<std::int64_t> results;
    int prepared = 0;
    int clears = 0;
    bool prepareFails = false;
    bool nothingToSend = false;
};

TEST_F(NativeInkSubmissionControllerTest, RequestsDuringASubmissionGiveExactlyOneMore) {
    // The first request starts a drain and sends frame 1, which the host leaves open. The five
    // requests that follow only mark that more is wanted, so they are ready without waiting for
    // the host.
    const Future<void> first = controller->request();
    executor.runUntilIdle();
    ASSERT_EQ(submitted, (std::vector<std::int64_t>{1}));

    std::vector<Future<void>> more;
    for (int i = 0; i < 5; ++i) {
        more.push_back(controller->request());
    }
    executor.runUntilIdle();
    for (const Future<void>& request : more) {
        EXPECT_TRUE(request.isReady()) << "a request during a drain answers at once";
    }
    // The first answer lets the drain continue with frame 2, which stands for all five requests.
    // After the second answer nothing is pending, so no third frame goes out and the drain ends.
    answerHost(10);
    EXPECT_EQ(submitted, (std::vector<std::int64_t>{1, 2}));
    answerHost(20);

    EXPECT_EQ(submitted.size(), 2U);
    EXPECT_EQ(results, (std::vector<std::int64_t>{10, 20}));
    EXPECT_TRUE(first.isReady());
    EXPECT_FALSE(controller->queue().draining());
}

TEST_F(NativeInkSubmissionControllerTest, DeferredRequestWaitsForTheNextDrain) {
    // A deferred request marks the queue as pending but starts no drain, so running the executor
    // sends nothing.
    controller->request(true);
    executor.runUntilIdle();
    EXPECT_TRUE(submitted.empty());
    EXPECT_TRUE(controller->queue().pending());

    // The plain request starts the drain and also covers the deferred one: together they give one
    // submission, not two.
    controller->request();
    executor.runUntilIdle();
    answerHost(1);
    EXPECT_EQ(submitted.size(), 1U);

    // An empty answer from prepare ends the drain without a submission.
    nothingToSend = true;
    controller->request();
    executor.runUntilIdle();
    EXPECT_EQ(submitted.size(), 1U) << "nothing prepared, nothing sent";
}

TEST_F(NativeInkSubmissionControllerTest, PrepareErrorEndsTheDrainAndReachesTheCaller) {
    prepareFails = true;
    const Future<void> failed = controller->request();
    executor.runUntilIdle();
    // A non-null peek means the future has completed. Having no value then means that it carries
    // the error thrown by prepare.
    ASSERT_TRUE(failed.peek() != nullptr);
    EXPECT_FALSE(failed.peek()->hasValue());
    EXPECT_FALSE(controller->queue().draining());

    // The failed drain must have lowered its draining mark, or this request would join a drain
    // that no longer runs and nothing would be sent.
    prepareFails = false;
    controller->request();
    executor.runUntilIdle();
    EXPECT_EQ(submitted.size(), 1U) << "the queue drains again";
}

TEST_F(NativeInkSubmissionControllerTest, AfterDisposeNoResultIsHandedBack) {
    controller->request();
    executor.runUntilIdle();
    // This request is pending behind the open submission when the controller is disposed. The late
    // answer must neither reach the result callback nor start the frame that was waiting.
    controller->request();
    controller->dispose();
    answerHost(5);

    EXPECT_TRUE(results.empty());
    EXPECT_EQ(submitted.size(), 1U);
    controller->request();
    executor.runUntilIdle();
    EXPECT_EQ(submitted.size(), 1U);
}

TEST_F(NativeInkSubmissionControllerTest, AnswersAfterTheControllerIsGoneChangeNothing) {
    controller->request();
    executor.runUntilIdle();
    const Future<void> cleared = controller->clear();
    // Drops the fixture's reference while a submission and a clear are both open. The answers
    // below then arrive without an owner: the submission's result is discarded, but the future of
    // the clear still completes.
    controller.reset();

    answerHost(5);
    clearAnswer.setValue();
    executor.runUntilIdle();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(submitted.size(), 1U);
    ASSERT_TRUE(cleared.peek() != nullptr) << "the caller of the clear still hears of its end";
    EXPECT_TRUE(cleared.peek()->hasValue());
}

TEST_F(NativeInkSubmissionControllerTest, OneClearAtATime) {
    const Future<void> first = controller->clear();
    // A clear asked for while another is open does not reach the host and is ready at once,
    // although the first is still waiting. Its readiness therefore does not mean that the host has
    // cleared.
    const Future<void> second = controller->clear();
    executor.runUntilIdle();
    EXPECT_EQ(clears, 1);
    EXPECT_TRUE(controller->clearing());
    EXPECT_TRUE(second.isReady());

    clearAnswer.setError(std::make_exception_ptr(std::runtime_error("host gone")));
    executor.runUntilIdle();
    EXPECT_FALSE(controller->clearing()) << "lowered whatever the outcome";
    ASSERT_TRUE(first.peek() != nullptr);
    EXPECT_FALSE(first.peek()->hasValue());
    // The callback has already run when clear returns, as the count is checked without running the
    // executor in between.
    controller->clear();
    EXPECT_EQ(clears, 2);
}

// The scheduler on the executor's virtual time.
class NativeInkSubmitSchedulerTest : public ::testing::Test {
  protected:
    // Turns the executor's virtual time into the scheduler's instant, so advancing the executor
    // moves both the timers and the clock they are compared with.
    Instant now() const { return instantFromEpochMicros(executor.now().count()); }

    toolkit::ManualExecutor executor;
    std::vector<std::int64_t> throttleFiredAt;
    int resyncs = 0;
    // The throttle callback records its time and then reports the forced submit back to the
    // scheduler, which starts the next interval from there. It may name the scheduler inside its
    // own initializer because it runs only later, when a timer fires.
    NativeInkSubmitScheduler scheduler{{[this] { return now(); },
                                        [this] {
                                            throttleFiredAt.push_back(epochMicros(now()));
                                            scheduler.markForcedSubmit();
                                        },
                                        [this] { ++resyncs; }},
                                       executor};
};

TEST_F(NativeInkSubmitSchedulerTest, RequestTenMillisecondsAfterASubmitFiresAtSixteen) {
    const std::int64_t start = epochMicros(now());
    EXPECT_TRUE(scheduler.canSubmitNow());
    // At 10 ms the refusal arms a timer for the 6 ms left of the 16 ms interval. The refusal at 13
    // ms must leave that timer alone. At 15 ms nothing has fired yet, and at 16 ms the timer fires
    // once.
    executor.advance(std::chrono::milliseconds(10));
    EXPECT_FALSE(scheduler.canSubmitNow());
    executor.advance(std::chrono::milliseconds(3));
    EXPECT_FALSE(scheduler.canSubmitNow()) << "a second refusal arms no second timer";
    EXPECT_EQ(executor.pendingTimers(), 1U);

    executor.advance(std::chrono::milliseconds(2));
    EXPECT_TRUE(throttleFiredAt.empty());
    executor.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(throttleFiredAt.size(), 1U);
    EXPECT_EQ(throttleFiredAt[0] - start, 16000);
    // The forced submit counts as the last one.
    executor.advance(std::chrono::milliseconds(15));
    // The clock stands at 31 ms, only 15 ms after the forced submit at 16 ms. Counted from the
    // first submit the interval would be long over, so a refusal proves that the forced one moved
    // the start.
    EXPECT_FALSE(scheduler.canSubmitNow());
}

TEST_F(NativeInkSubmitSchedulerTest, OneResyncTimerAndNothingAfterDispose) {
    // Two calls 100 ms apart give a single resync by 120 ms. A third call, cancelled at once,
    // gives none in the next 200 ms.
    scheduler.schedule();
    executor.advance(std::chrono::milliseconds(100));
    scheduler.schedule();
    executor.advance(std::chrono::milliseconds(20));
    EXPECT_EQ(resyncs, 1);
    scheduler.schedule();
    scheduler.cancel();
    executor.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(resyncs, 1);

    // The first call is allowed and the second is refused, which arms the throttle timer. With the
    // resync scheduled as well, dispose has two timers to stop, and a full second passes without
    // either callback.
    EXPECT_TRUE(scheduler.canSubmitNow());
    EXPECT_FALSE(scheduler.canSubmitNow());
    scheduler.schedule();
    scheduler.dispose();
    executor.advance(std::chrono::seconds(1));
    EXPECT_EQ(resyncs, 1);
    EXPECT_TRUE(throttleFiredAt.empty());
    // More than a second after the last submit the throttle alone would allow this; the refusal
    // comes from the dispose.
    EXPECT_FALSE(scheduler.canSubmitNow());
}

TEST_F(NativeInkSubmitSchedulerTest, ResetForgetsTheLastSubmit) {
    EXPECT_TRUE(scheduler.canSubmitNow());
    EXPECT_FALSE(scheduler.canSubmitNow());
    // No time passes between the refusal and the next permission, so it is the reset that opens
    // the way. It also disarms the timer which the refusal had set.
    scheduler.resetCurrentSubmit();
    EXPECT_FALSE(scheduler.throttleArmed());
    EXPECT_TRUE(scheduler.canSubmitNow());
}

}  // namespace
}  // namespace corvane
