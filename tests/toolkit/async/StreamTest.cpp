/*
 * Exercises a stream controller and the subscriptions taken on its stream. Events, errors and the
 * closing notice are queued on the manual executor and reach the listeners when the test runs it.
 * A listener stays registered as long as its Subscription, so the tests keep the returned object
 * in a local, and cancelling or destroying it ends delivery.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/ManualExecutor.h"
#include "toolkit/async/Stream.h"

using toolkit::ManualExecutor;
using toolkit::StreamController;
using toolkit::Subscription;

TEST(StreamTest, EventsAreDeliveredLaterInOrderToEveryListener) {
    ManualExecutor executor;
    StreamController<int> controller(executor);
    std::vector<std::string> log;
    auto first =
        controller.stream().listen([&](int v) { log.push_back("1:" + std::to_string(v)); });
    auto second =
        controller.stream().listen([&](int v) { log.push_back("2:" + std::to_string(v)); });
    controller.add(1);
    controller.add(2);
    EXPECT_TRUE(log.empty()) << "never delivered inside add";
    executor.runUntilIdle();
    // The order goes event by event, not listener by listener: both hear 1 before either hears 2.
    EXPECT_EQ(log, (std::vector<std::string>{"1:1", "2:1", "1:2", "2:2"}));
}

TEST(StreamTest, FirstListenAndLastCancelHooksRunOnceEach) {
    ManualExecutor executor;
    StreamController<int> controller(executor);
    int listens = 0;
    int cancels = 0;
    controller.setOnListen([&] { ++listens; });
    controller.setOnCancel([&] { ++cancels; });
    Subscription a = controller.stream().listen([](int) {});
    Subscription b = controller.stream().listen([](int) {});
    EXPECT_EQ(listens, 1);
    a.cancel();
    // Cancelling twice must count once; b is still listening, so the cancel hook has not run.
    a.cancel();
    EXPECT_EQ(cancels, 0);
    {
        // The move hands the registration over and leaves b inactive. When moved is destroyed at
        // the closing brace, the last listener goes and the cancel hook runs.
        Subscription moved = std::move(b);
        EXPECT_FALSE(b.isActive());  // NOLINT(bugprone-use-after-move)
    }
    EXPECT_EQ(cancels, 1);
    Subscription again = controller.stream().listen([](int) {});
    // The listen hook runs each time the count of listeners rises from zero, not just the first
    // time.
    EXPECT_EQ(listens, 2);
}

TEST(StreamTest, ACancelledListenerGetsNothingAlreadyQueued) {
    ManualExecutor executor;
    StreamController<int> controller(executor);
    std::vector<int> seen;
    Subscription subscription = controller.stream().listen([&](int v) { seen.push_back(v); });
    controller.add(1);
    // The event is already queued at this point, so the cancellation has to be honoured at
    // delivery and not just when events are added.
    subscription.cancel();
    executor.runUntilIdle();
    EXPECT_TRUE(seen.empty());
}

TEST(StreamTest, MapAndWhereTransformWithoutAnExtraHop) {
    ManualExecutor executor;
    StreamController<int> controller(executor);
    std::vector<std::string> seen;
    auto subscription = controller.stream()
                            .where([](int v) { return v % 2 == 0; })
                            .map([](int v) { return "#" + std::to_string(v); })
                            .listen([&](const std::string& v) { seen.push_back(v); });
    for (int i = 1; i <= 5; ++i) {
        controller.add(i);
    }
    // One job per added event, the odd ones included: where and map run inside the delivery job. A
    // hop for each stage would raise the count above 5.
    EXPECT_EQ(executor.runUntilIdle(), 5u);
    EXPECT_EQ(seen, (std::vector<std::string>{"#2", "#4"}));
}

TEST(StreamTest, ErrorsAndDoneReachListenersAndCloseIsFinal) {
    ManualExecutor executor;
    std::vector<std::string> log;
    // Lives outside the block, since the controller is destroyed before its events are delivered
    // and a subscription that went with it would receive nothing.
    Subscription subscription;
    {
        StreamController<int> controller(executor);
        subscription =
            controller.stream().listen([&](int v) { log.push_back("data " + std::to_string(v)); },
                                       [&](std::exception_ptr e) {
                                           try {
                                               std::rethrow_exception(e);
                                           } catch (const std::exception& ex) {
                                               log.push_back(std::string("error ") + ex.what());
                                           }
                                       },
                                       [&] { log.push_back("done"); });
        controller.add(1);
        controller.addError(std::make_exception_ptr(std::runtime_error("bad")));
        controller.close();
        // After the close both calls have no effect: 2 is not delivered and done is not logged
        // again.
        controller.add(2);
        controller.close();
    }  // queued events outlive the controller
    executor.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"data 1", "error bad", "done"}));
}
