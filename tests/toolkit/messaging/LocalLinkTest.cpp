/*
 * Checks the in-process link that carries byte messages between a host side and an app side. A
 * send posts a delivery job to the executor, the handler of that name on the other side runs in
 * it, and its answer travels back as a second job. Tests record handler runs in log and answers in
 * replies, then compare them after runUntilIdle. A sender gets one answer, which is empty if
 * nobody handled the message or the reply was dropped.
 */
#include "toolkit/messaging/LocalLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/ManualExecutor.h"

namespace toolkit {
namespace {

class LocalLinkTest : public ::testing::Test {
  protected:
    // Records every answer a send gets.
    Reply recordReply() {
        return [this](Bytes bytes) { replies.push_back(std::move(bytes)); };
    }

    ManualExecutor executor;
    // Held by pointer so that a test can destroy the link while the executor, with its queued
    // jobs, lives on.
    std::unique_ptr<LocalLink> link = std::make_unique<LocalLink>(executor);
    std::vector<std::string> log;
    std::vector<Bytes> replies;
};

TEST_F(LocalLinkTest, EachSideHasItsOwnHandlerForTheSameName) {
    link->host().setHandler("ch", [this](Bytes message, Reply reply) {
        log.push_back("host got " + std::to_string(message.at(0)));
        reply({0xA0});
    });
    link->app().setHandler("ch", [this](Bytes message, Reply reply) {
        log.push_back("app got " + std::to_string(message.at(0)));
        reply({0xB0});
    });

    // A message goes to the opposite side's handler: the app's 1 is answered with A0 by the host,
    // the host's 2 with B0 by the app.
    link->app().send("ch", {1}, recordReply());
    link->host().send("ch", {2}, recordReply());
    executor.runUntilIdle();

    EXPECT_EQ(log, (std::vector<std::string>{"host got 1", "app got 2"}));
    EXPECT_EQ(replies, (std::vector<Bytes>{{0xA0}, {0xB0}}));
}

TEST_F(LocalLinkTest, DeliveryAndReplyAreOnePostedJobEach) {
    link->host().setHandler("ch", [this](Bytes, Reply reply) {
        log.push_back("handled");
        reply({1});
    });
    link->app().send("ch", {0}, recordReply());
    EXPECT_TRUE(log.empty()) << "nothing runs inside send";

    // runUntilIdle returns the number of jobs it ran: one for the delivery and one for the answer.
    EXPECT_EQ(executor.runUntilIdle(), 2U);
    EXPECT_EQ(replies, (std::vector<Bytes>{{1}}));
}

// What a handler sends before it answers reaches the caller's side before the answer.
TEST_F(LocalLinkTest, MessagesAndAnswersArriveInTheOrderTheyWereSent) {
    link->app().setHandler("events", [this](Bytes, Reply) { log.push_back("event"); });
    link->host().setHandler("calls", [this](Bytes, Reply reply) {
        link->host().send("events", {7});
        reply({1});
    });
    link->app().send("calls", {0}, [this](Bytes) { log.push_back("answer"); });
    executor.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"event", "answer"}));
}

TEST_F(LocalLinkTest, MissingOrRemovedHandlerAnswersEmpty) {
    link->app().send("nobody", {1}, recordReply());

    link->host().setHandler("gone", [](Bytes, Reply reply) { reply({9}); });
    // Setting an empty handler removes the name, so the sender gets the same empty answer as for a
    // name that was never set.
    link->host().setHandler("gone", {});
    link->app().send("gone", {1}, recordReply());

    executor.runUntilIdle();
    EXPECT_EQ(replies, (std::vector<Bytes>{{}, {}}));
}

TEST_F(LocalLinkTest, HandlerIsLookedUpWhenTheMessageArrives) {
    // Sent before the handler exists; the lookup happens in the delivery job, so setting it before
    // the executor runs is early enough.
    link->app().send("late", {1}, recordReply());
    link->host().setHandler("late", [](Bytes, Reply reply) { reply({5}); });
    executor.runUntilIdle();
    EXPECT_EQ(replies, (std::vector<Bytes>{{5}}));
}

TEST_F(LocalLinkTest, RepliesAreOnceOnlyAndADroppedReplyAnswersEmpty) {
    std::optional<Reply> kept;
    link->host().setHandler("twice", [](Bytes, Reply reply) {
        reply({1});
        reply({2});
    });
    link->host().setHandler("dropped", [](Bytes, Reply) {});
    // Moving the reply out keeps it pending, so three sends have two answers until the test calls
    // it. The dropped one answers empty when it is destroyed.
    link->host().setHandler("kept", [&kept](Bytes, Reply reply) { kept = std::move(reply); });

    link->app().send("twice", {}, recordReply());
    link->app().send("dropped", {}, recordReply());
    link->app().send("kept", {}, recordReply());
    executor.runUntilIdle();
    EXPECT_EQ(replies, (std::vector<Bytes>{{1}, {}}));

    (*kept)({3});
    executor.runUntilIdle();
    EXPECT_EQ(replies, (std::vector<Bytes>{{1}, {}, {3}}));
}

TEST_F(LocalLinkTest, AHandlerMayReplaceItselfWhileRunning) {
    link->host().setHandler("self", [this](Bytes, Reply reply) {
        // The handler removes itself in mid-call, yet its captures must stay valid for the lines
        // below. The second message, already queued, then finds no handler and is answered empty.
        link->host().setHandler("self", {});
        log.push_back("still running");
        reply({1});
    });
    link->app().send("self", {}, recordReply());
    link->app().send("self", {}, recordReply());
    executor.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"still running"}));
    EXPECT_EQ(replies, (std::vector<Bytes>{{1}, {}}));
}

TEST_F(LocalLinkTest, NothingRunsAfterTheLinkIsGone) {
    std::optional<Reply> kept;
    link->host().setHandler("kept", [&kept](Bytes, Reply reply) { kept = std::move(reply); });
    link->host().setHandler("ch", [this](Bytes, Reply) { log.push_back("handled"); });
    link->app().send("kept", {}, recordReply());
    executor.runUntilIdle();

    link->app().send("ch", {}, recordReply());
    // Leaves a queued delivery and an unanswered reply behind. Neither running the job, nor
    // calling the reply, nor destroying it may reach a handler or a sender now.
    link.reset();
    (*kept)({1});
    kept.reset();
    executor.runUntilIdle();

    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(replies.empty());
}

}  // namespace
}  // namespace toolkit
