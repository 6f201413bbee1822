/*
 * Checks how a request to exit goes through the registered hooks and ends in a quit or stays
 * without one. Hooks are asked one after another, each answering with a future, and the quit
 * callback gets the status once none of them has cancelled. The fixture records statuses instead
 * of ending the process. Progress is made when the executor runs, so a hook whose promise is still
 * open holds the request where the test wants it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/ManualExecutor.h"
#include "toolkit/engine/ExitRequester.h"

using namespace std::chrono_literals;
using toolkit::ExitRequester;
using toolkit::ExitResponse;
using toolkit::Future;
using toolkit::ManualExecutor;
using toolkit::Promise;

namespace {

// The order of the members matters: the requester is built with the executor, and its callback
// writes to exitStatuses, so both are declared before it.
struct ExitFixture : ::testing::Test {
    ManualExecutor executor;
    std::vector<int> exitStatuses;  // one per quit
    ExitRequester requester{executor, [this](int status) { exitStatuses.push_back(status); }};
    std::vector<std::string> log;

    // Makes a hook that logs its name when it is asked and answers at once. The name and response
    // are copied into it, while the log belongs to the fixture.
    ExitRequester::Hook answering(std::string name, ExitResponse response) {
        return [this, name, response] {
            log.push_back(name);
            return Future<ExitResponse>::ready(response, executor);
        };
    }
};

}  // namespace

TEST_F(ExitFixture, HooksAreAskedInOrderAndTheProcessQuitsOnceAllAllow) {
    Promise<ExitResponse> slow(executor);
    requester.addHook(answering("first", ExitResponse::exit));
    requester.addHook([&] {
        log.push_back("slow");
        return slow.future();
    });
    requester.addHook(answering("last", ExitResponse::exit));

    auto answer = requester.requestExit();
    executor.runUntilIdle();
    // The last hook has not been asked, because the one before it has yet to answer.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "slow"}));
    EXPECT_TRUE(exitStatuses.empty()) << "a hook may delay the exit";

    slow.setValue(ExitResponse::exit);
    executor.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "slow", "last"}));
    EXPECT_EQ(exitStatuses, std::vector<int>{0});
    EXPECT_EQ(answer.peek()->value(), ExitResponse::exit);
}

TEST_F(ExitFixture, ACancellingHookStopsTheExitAndALaterRequestAsksAgain) {
    bool cancel = true;
    requester.addHook([&] {
        log.push_back("ask");
        return Future<ExitResponse>::ready(cancel ? ExitResponse::cancel : ExitResponse::exit,
                                           executor);
    });
    // Shows in the log if the hooks after a cancelling one are still asked.
    requester.addHook(answering("never reached while cancelling", ExitResponse::exit));
    auto first = requester.requestExit(1);
    executor.runUntilIdle();
    EXPECT_EQ(first.peek()->value(), ExitResponse::cancel);
    EXPECT_TRUE(exitStatuses.empty());
    EXPECT_EQ(log, std::vector<std::string>{"ask"});

    cancel = false;
    // Asks with the default status, 0. A 1 here would mean that the status of the cancelled
    // request was carried over.
    requester.requestExit();
    executor.runUntilIdle();
    EXPECT_EQ(exitStatuses, std::vector<int>{0}) << "the cancelled request's status stayed";
}

TEST_F(ExitFixture, FailingHooksDoNotKeepTheProcessAlive) {
    // The two hooks fail in different ways, one by throwing before it returns a future and the
    // other by returning a failed one. Both count as leave to exit.
    requester.addHook([]() -> Future<ExitResponse> { throw std::runtime_error("hook threw"); });
    requester.addHook([&] {
        return Future<ExitResponse>::failed(std::make_exception_ptr(std::runtime_error("x")),
                                            executor);
    });
    requester.requestExit();
    executor.runUntilIdle();
    EXPECT_EQ(exitStatuses, std::vector<int>{0});
}

TEST_F(ExitFixture, ARequestWhileOneIsPendingJoinsIt) {
    Promise<ExitResponse> slow(executor);
    int asked = 0;
    requester.addHook([&] {
        ++asked;
        return slow.future();
    });
    auto first = requester.requestExit();
    executor.runUntilIdle();
    auto second = requester.requestExit();  // e.g. a second SIGTERM
    slow.setValue(ExitResponse::exit);
    executor.runUntilIdle();
    // The second request neither asks the hook again nor causes a second quit, yet its own future
    // is settled too.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(exitStatuses, std::vector<int>{0});
    EXPECT_TRUE(second.isReady());
}

TEST_F(ExitFixture, ARemovedHookIsNotAsked) {
    // The hook would cancel, so if it were still registered the log would have an entry and there
    // would be no quit.
    const int id = requester.addHook(answering("removed", ExitResponse::cancel));
    requester.removeHook(id);
    requester.requestExit();
    executor.runUntilIdle();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(exitStatuses, std::vector<int>{0});
}

// Requests joined while a slow hook answers: a failure's status must survive an ordinary quit
// (a termination signal, say) that arrives before or after it.
TEST_F(ExitFixture, TheProcessEndsWithTheFirstFailureStatusAmongJoinedRequests) {
    struct Case {
        const char* label;
        std::vector<int> requested;
        int expected;
    };
    // The first status other than 0 wins, whatever its place: 0, 0, 1 gives 1, and 2, 3 gives 2
    // although 3 came later.
    const Case cases[] = {
        {"an ordinary quit", {0}, 0},
        {"a failure", {1}, 1},
        {"an ordinary quit joining a failure", {1, 0}, 1},
        {"a failure joining an ordinary quit", {0, 0, 1}, 1},
        {"two failures", {2, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<int> statuses;
        // Each case gets a requester of its own, so no hook or status carries over from the case
        // before.
        ExitRequester joined(executor, [&statuses](int status) { statuses.push_back(status); });
        Promise<ExitResponse> slow(executor);
        joined.addHook([&slow] { return slow.future(); });
        for (const int status : c.requested) {
            joined.requestExit(status);
            // Running between requests lets the first one reach the slow hook, so the later ones
            // meet an exit that is already pending.
            executor.runUntilIdle();
        }
        slow.setValue(ExitResponse::exit);
        executor.runUntilIdle();
        EXPECT_EQ(statuses, std::vector<int>{c.expected});
    }
}
