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

struct ExitFixture : ::testing::Test {
    ManualExecutor executor;
    int quits = 0;
    ExitRequester requester{executor, [this] { ++quits; }};
    std::vector<std::string> log;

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
    EXPECT_EQ(log, (std::vector<std::string>{"first", "slow"}));
    EXPECT_EQ(quits, 0) << "a hook may delay the exit";

    slow.setValue(ExitResponse::exit);
    executor.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "slow", "last"}));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(answer.peek()->value(), ExitResponse::exit);
}

TEST_F(ExitFixture, ACancellingHookStopsTheExitAndALaterRequestAsksAgain) {
    bool cancel = true;
    requester.addHook([&] {
        log.push_back("ask");
        return Future<ExitResponse>::ready(cancel ? ExitResponse::cancel : ExitResponse::exit,
                                           executor);
    });
    requester.addHook(answering("never reached while cancelling", ExitResponse::exit));
    auto first = requester.requestExit();
    executor.runUntilIdle();
    EXPECT_EQ(first.peek()->value(), ExitResponse::cancel);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(log, std::vector<std::string>{"ask"});

    cancel = false;
    requester.requestExit();
    executor.runUntilIdle();
    EXPECT_EQ(quits, 1);
}

TEST_F(ExitFixture, FailingHooksDoNotKeepTheProcessAlive) {
    requester.addHook([]() -> Future<ExitResponse> { throw std::runtime_error("hook threw"); });
    requester.addHook([&] {
        return Future<ExitResponse>::failed(std::make_exception_ptr(std::runtime_error("x")),
                                            executor);
    });
    requester.requestExit();
    executor.runUntilIdle();
    EXPECT_EQ(quits, 1);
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
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(second.isReady());
}

TEST_F(ExitFixture, ARemovedHookIsNotAsked) {
    const int id = requester.addHook(answering("removed", ExitResponse::cancel));
    requester.removeHook(id);
    requester.requestExit();
    executor.runUntilIdle();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(quits, 1);
}
