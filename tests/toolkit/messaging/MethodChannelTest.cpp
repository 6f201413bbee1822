/*
 * Checks method calls from an app-side channel to a host-side handler and the ways they can be
 * answered. invoke returns a future that settles once the executor has carried the call over and
 * the answer back; answerOf does that draining and unwraps the result. Success, a channel error
 * and not implemented are all ordinary values of MethodResponse, whereas an answer that can't be
 * decoded fails the future itself. Some tests use the raw link in place of one channel to put
 * malformed bytes on the wire.
 */
#include "toolkit/messaging/MethodChannel.h"

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/ChannelException.h"
#include "toolkit/messaging/LocalLink.h"

namespace toolkit {
namespace {

constexpr const char* kChannel = "corvane_board/test";

class MethodChannelTest : public ::testing::Test {
  protected:
    // The uncaught handler is shared by executors and outlives a test, while the one set below
    // refers to a local vector of its test, so it is cleared after each.
    void TearDown() override { Executor::setUncaughtHandler({}); }

    // Runs the executor until the call settles and returns its answer.
    MethodResponse answerOf(const Future<MethodResponse>& future) {
        executor.runUntilIdle();
        const auto* outcome = future.peek();
        // ASSERT macros can't be used in a function that returns a value. ADD_FAILURE marks the
        // test as failed and the returned NotImplemented is a filler, so even a test that expects
        // NotImplemented fails here.
        if (outcome == nullptr) {
            ADD_FAILURE() << "the call never settled";
            return NotImplemented{};
        }
        if (!outcome->hasValue()) {
            ADD_FAILURE() << "the call failed";
            return NotImplemented{};
        }
        return outcome->value();
    }

    ManualExecutor executor;
    LocalLink link{executor};
    // Same name on opposite sides of the link, so calls from app arrive at the handler set on
    // host.
    MethodChannel host{link.host(), kChannel};
    MethodChannel app{link.app(), kChannel};
};

TEST_F(MethodChannelTest, AnswersArriveAsSuccessOrError) {
    host.setCallHandler([](MethodCall call, PendingReply reply) {
        if (call.method == "echo") {
            reply.success(call.arguments);
        } else if (call.method == "fail") {
            reply.error(ChannelError{"invalidConfig", "Bad.", Value(Map{{"why", "test"}})});
        } else if (call.method == "failQuietly") {
            reply.error(ChannelError{"timeout", std::nullopt, Value()});
        } else {
            reply.notImplemented();
        }
    });
    // 2.0 must return as a double and 0xFF000000 as a positive integer, so the echo also shows
    // that arguments keep their kinds both ways.
    const Value arguments(Map{{"registration", 2.0}, {"color", 0xFF000000U}});

    EXPECT_EQ(answerOf(app.invoke("echo", arguments)), MethodResponse(arguments));
    EXPECT_EQ(answerOf(app.invoke("fail")),
              MethodResponse(ChannelError{"invalidConfig", "Bad.", Value(Map{{"why", "test"}})}));
    EXPECT_EQ(answerOf(app.invoke("failQuietly")),
              MethodResponse(ChannelError{"timeout", std::nullopt, Value()}));
    EXPECT_EQ(answerOf(app.invoke("unknown")), MethodResponse(NotImplemented{}));
}

TEST_F(MethodChannelTest, UnhandledCallIsNotImplemented) {
    EXPECT_EQ(answerOf(app.invoke("anything")), MethodResponse(NotImplemented{}));

    // Set and then removed: the handler that would have answered success must no longer be
    // reached.
    host.setCallHandler([](MethodCall, PendingReply reply) { reply.success(); });
    host.setCallHandler({});
    EXPECT_EQ(answerOf(app.invoke("anything")), MethodResponse(NotImplemented{}));
}

TEST_F(MethodChannelTest, DroppedReplyIsNotImplemented) {
    // The reply is destroyed unanswered when the handler returns, and that settles the call
    // instead of leaving the caller waiting.
    host.setCallHandler([](MethodCall, PendingReply) {});
    EXPECT_EQ(answerOf(app.invoke("ignored")), MethodResponse(NotImplemented{}));
}

TEST_F(MethodChannelTest, DeferredReplyMayArriveAfterALaterCallsReply) {
    std::optional<PendingReply> slow;
    host.setCallHandler([&slow](MethodCall call, PendingReply reply) {
        if (call.method == "slow") {
            // Copying the reply out keeps the call open after the handler returns, so the later
            // "fast" call can overtake it.
            slow = reply;
        } else {
            reply.success("fast");
        }
    });
    std::vector<std::string> order;
    const auto record = [&order](const MethodResponse& response) {
        order.push_back(*std::get<Value>(response).asString());
    };

    app.invoke("slow").then(record);
    app.invoke("fast").then(record);
    executor.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"fast"}));

    ASSERT_TRUE(slow.has_value());
    // The first answer returns true and the later ones false; "again" and the late error are not
    // sent, as the final order shows.
    EXPECT_TRUE(slow->success("slow"));
    EXPECT_FALSE(slow->success("again")) << "a reply is answered once";
    EXPECT_FALSE(slow->error(ChannelError{"late", std::nullopt, Value()}));
    EXPECT_TRUE(slow->isAnswered());
    // Dropping a reply that has been answered must not add the not-implemented answer that an
    // unanswered one would give.
    slow.reset();
    executor.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(MethodChannelTest, AThrowingHandlerAnswersAnErrorAndReachesTheGuard) {
    std::vector<std::string> guarded;
    Executor::setUncaughtHandler([&guarded](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            guarded.push_back(e.what());
        }
    });
    host.setCallHandler(
        [](MethodCall, PendingReply) { throw std::runtime_error("handler broke"); });

    // The exception takes two routes: the caller gets an error with its text as the message, and
    // the uncaught handler gets the exception itself, once.
    EXPECT_EQ(
        answerOf(app.invoke("boom")),
        MethodResponse(ChannelError{std::string(kHandlerFailedCode), "handler broke", Value()}));
    EXPECT_EQ(guarded, (std::vector<std::string>{"handler broke"}));
}

TEST_F(MethodChannelTest, MalformedAnswerFailsTheFuture) {
    // Takes the channel's place on the host side to answer with bytes that are no valid envelope.
    link.host().setHandler(kChannel, [](Bytes, Reply reply) { reply({0x00, 0x0E}); });
    const auto future = app.invoke("m");
    executor.runUntilIdle();

    ASSERT_NE(future.peek(), nullptr);
    ASSERT_FALSE(future.peek()->hasValue());
    // The future holds the failure as an exception_ptr, so its type is checked by rethrowing it.
    EXPECT_THROW(std::rethrow_exception(future.peek()->error()), MalformedMessageException);
}

TEST_F(MethodChannelTest, MalformedCallIsAnsweredWithAnError) {
    bool handled = false;
    host.setCallHandler([&handled](MethodCall, PendingReply) { handled = true; });
    std::optional<Bytes> answer;
    // Tag 0x03 needs four bytes after it and gets one. The sender still gets a well-formed error
    // envelope, and the handler is not called.
    link.app().send(kChannel, {0x03, 0x01}, [&answer](Bytes bytes) { answer = std::move(bytes); });
    executor.runUntilIdle();

    EXPECT_FALSE(handled);
    ASSERT_TRUE(answer.has_value());
    const auto envelope = decodeEnvelope(*answer);
    ASSERT_TRUE(envelope.ok());
    ASSERT_TRUE(std::holds_alternative<ChannelError>(envelope.value()));
    EXPECT_EQ(std::get<ChannelError>(envelope.value()).code, kMalformedCallCode);
}

}  // namespace
}  // namespace toolkit
