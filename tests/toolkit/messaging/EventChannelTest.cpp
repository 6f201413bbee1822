/*
 * Runs both ends of an event channel in one process and checks when listening periods open and
 * close and what listeners see. App-side streams and the host-side handler are joined by a
 * LocalLink whose messages wait in a ManualExecutor, so a step takes effect once runUntilIdle has
 * drained the queue. The fixture's handler logs listen and cancel requests in calls and stores the
 * sink it was given; tests push events through that sink and compare what each Listener recorded.
 * A sink belongs to one period and falls silent when that period ends.
 */
#include "toolkit/messaging/EventChannel.h"

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/ChannelException.h"
#include "toolkit/messaging/LocalLink.h"
#include "toolkit/messaging/MethodChannel.h"

namespace toolkit {
namespace {

constexpr const char* kEvents = "corvane_board/test_events";
constexpr const char* kMethods = "corvane_board/test";

// What one app-side listener saw, in order: values, "error:<code>" / "error:<kind>", "done".
struct Listener {
    std::vector<std::string> seen;
    // Keeps the stream alive after the Stream object is gone, and is the handle tests use to
    // cancel.
    Subscription subscription;

    // The callbacks capture this, so a Listener must stay at its address while events can still
    // arrive. Listening again replaces the subscription but leaves seen as it was, so one record
    // can span two periods.
    void listen(const Stream<Value>& stream) {
        subscription = stream.listen(
            [this](const Value& value) {
                // asString gives a null pointer for a value that isn't text, hence the check
                // before dereferencing.
                const std::string* text = value.asString();
                seen.push_back(text != nullptr ? *text : "non-text");
            },
            [this](std::exception_ptr error) {
                // An exception_ptr can't be inspected directly, so it is rethrown and sorted by
                // type. An exception of a type not listed here would leave the callback.
                try {
                    std::rethrow_exception(error);
                } catch (const ChannelException& e) {
                    seen.push_back("error:" + e.error().code);
                } catch (const NotImplementedException&) {
                    seen.push_back("error:not implemented");
                } catch (const MalformedMessageException&) {
                    seen.push_back("error:malformed");
                }
            },
            [this] { seen.push_back("done"); });
    }
};

class EventChannelTest : public ::testing::Test {
  protected:
    // Host side that records listen and cancel calls and keeps the latest sink.
    void handleStreams(std::optional<ChannelError> listenError = std::nullopt) {
        // listenError is captured by value because the handler runs later, from the executor. The
        // sink is stored even when the listen is then refused, which lets a test ask whether that
        // sink ever became active. It stays empty until a listen request has been delivered, so
        // tests drain the executor before using it.
        hostEvents.setStreamHandler(
            StreamHandler{[this, listenError](const Value& arguments, EventSink newSink) {
                              calls.push_back("listen " + describe(arguments));
                              sink = newSink;
                              return listenError;
                          },
                          [this](const Value& arguments) {
                              calls.push_back("cancel " + describe(arguments));
                              return std::optional<ChannelError>();
                          }});
    }

    static std::string describe(const Value& value) {
        const std::string* text = value.asString();
        // A request without arguments is logged as "null", which is why most expectations read
        // "listen null".
        return text != nullptr ? *text : "null";
    }

    // Declaration order matters: the link is built on the executor and the channels on the link's
    // two sides.
    ManualExecutor executor;
    LocalLink link{executor};
    EventChannel hostEvents{link.host(), kEvents};
    EventChannel appEvents{link.app(), kEvents};
    std::vector<std::string> calls;
    std::optional<EventSink> sink;
};

// The stream counts its listeners: the second one joins the open period without a new request, and
// the first cancel leaves calls at one entry. Just the last cancel reaches the host, with the same
// arguments as the listen.
TEST_F(EventChannelTest, TwoListenersSendOneListenAndTheLastCancelSendsCancel) {
    handleStreams();
    const Stream<Value> stream = appEvents.receiveBroadcastStream("args");
    Listener first;
    Listener second;
    first.listen(stream);
    second.listen(stream);
    executor.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"listen args"}));

    sink->success("a");
    sink->success("b");
    executor.runUntilIdle();
    EXPECT_EQ(first.seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(second.seen, (std::vector<std::string>{"a", "b"}));

    first.subscription.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"listen args"}));

    second.subscription.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"listen args", "cancel args"}));
    EXPECT_FALSE(sink->isActive());
}

TEST_F(EventChannelTest, ListeningAgainStartsANewPeriodAndTheOldSinkIsSilent) {
    handleStreams();
    const Stream<Value> stream = appEvents.receiveBroadcastStream();
    Listener listener;
    listener.listen(stream);
    executor.runUntilIdle();
    // Copied, because the handler overwrites sink when the second listen arrives.
    const EventSink oldSink = *sink;
    listener.subscription.cancel();
    executor.runUntilIdle();

    listener.listen(stream);
    executor.runUntilIdle();
    // Both periods use the same channel name and the same listener, so "stale" would be seen if
    // the old sink weren't tied to its own period.
    oldSink.success("stale");
    sink->success("fresh");
    executor.runUntilIdle();

    EXPECT_EQ(calls, (std::vector<std::string>{"listen null", "cancel null", "listen null"}));
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"fresh"}));
}

TEST_F(EventChannelTest, ErrorEventsReachListenersAndTheStreamGoesOn) {
    handleStreams();
    Listener listener;
    listener.listen(appEvents.receiveBroadcastStream());
    executor.runUntilIdle();

    sink->success("before");
    // An error is one more event and not the end: "after" must still arrive, in sending order.
    sink->error(ChannelError{"diskFull", "Disk full.", Value(Map{{"free", 0}})});
    sink->success("after");
    executor.runUntilIdle();
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"before", "error:diskFull", "after"}));
}

TEST_F(EventChannelTest, ErrorEventsCarryTheWholeChannelError) {
    handleStreams();
    const ChannelError sent{"diskFull", "Disk full.", Value(Map{{"free", 0}})};
    std::optional<ChannelError> received;
    // Listener records just the error code, so this test has its own callback that keeps the whole
    // error, including message and details.
    const Subscription subscription =
        appEvents.receiveBroadcastStream().listen([](const Value&) {},
                                                  [&received](std::exception_ptr error) {
                                                      try {
                                                          std::rethrow_exception(error);
                                                      } catch (const ChannelException& e) {
                                                          received = e.error();
                                                      }
                                                  });
    executor.runUntilIdle();
    sink->error(sent);
    executor.runUntilIdle();
    EXPECT_EQ(received, sent);
}

// endOfStream closes the sink at once, so "dropped" is not delivered although it is sent before
// the executor runs. The host's handler still gets one cancel, as it would if the listeners had
// left by themselves.
TEST_F(EventChannelTest, EndOfStreamClosesEveryListenerAndEndsThePeriod) {
    handleStreams();
    const Stream<Value> stream = appEvents.receiveBroadcastStream();
    Listener first;
    Listener second;
    first.listen(stream);
    second.listen(stream);
    executor.runUntilIdle();

    sink->success("last");
    sink->endOfStream();
    sink->success("dropped");
    executor.runUntilIdle();
    EXPECT_EQ(first.seen, (std::vector<std::string>{"last", "done"}));
    EXPECT_EQ(second.seen, (std::vector<std::string>{"last", "done"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"listen null", "cancel null"}));

    // Cancelling after the end sends nothing more, and the app side no longer handles the name.
    first.subscription.cancel();
    second.subscription.cancel();
    std::optional<Bytes> answer;
    // An empty answer is what a link gives for a name without a handler. Comparing the optional
    // with Bytes{} also proves that an answer came, since an unset optional would differ.
    link.host().send(kEvents, encodeSuccess("late"), [&answer](Bytes bytes) { answer = bytes; });
    executor.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"listen null", "cancel null"}));
    EXPECT_EQ(answer, Bytes{});
}

// The recording service relies on this: a status event sent before the answer to "start" is
// seen by listeners before the code waiting for that answer runs.
TEST_F(EventChannelTest, AnEventSentBeforeAReplyArrivesBeforeTheReplysContinuation) {
    handleStreams();
    const MethodChannel hostMethods(link.host(), kMethods);
    std::optional<PendingReply> pending;
    // Covers two ways to answer: startNow sends its event and replies inside the handler, while
    // startLater keeps the reply so that the test can send an event and answer afterwards, from
    // outside.
    hostMethods.setCallHandler([this, &pending](MethodCall call, PendingReply reply) {
        if (call.method == "startNow") {
            sink->success("started now");
            reply.success();
        } else {
            pending = reply;
        }
    });

    std::vector<std::string> order;
    const Subscription subscription = appEvents.receiveBroadcastStream().listen(
        [&order](const Value& value) { order.push_back("event " + *value.asString()); });
    executor.runUntilIdle();

    const MethodChannel appMethods(link.app(), kMethods);
    appMethods.invoke("startNow").then([&order](const MethodResponse&) {
        order.push_back("continuation of startNow");
    });
    appMethods.invoke("startLater").then([&order](const MethodResponse&) {
        order.push_back("continuation of startLater");
    });
    executor.runUntilIdle();
    // The event has to be sent before the reply; the link keeps sending order, and that is what
    // the expected list rests on.
    sink->success("started later");
    pending->success();
    executor.runUntilIdle();

    EXPECT_EQ(order,
              (std::vector<std::string>{"event started now", "continuation of startNow",
                                        "event started later", "continuation of startLater"}));
}

TEST_F(EventChannelTest, EventsSentFromOnListenArriveFirst) {
    // The sink must already work inside the listen handler, before its return value has told the
    // app side that the listen succeeded.
    hostEvents.setStreamHandler(StreamHandler{[](const Value&, EventSink newSink) {
                                                  newSink.success("idle");
                                                  return std::optional<ChannelError>();
                                              },
                                              {}});
    Listener listener;
    listener.listen(appEvents.receiveBroadcastStream());
    executor.runUntilIdle();
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"idle"}));
}

TEST_F(EventChannelTest, FailedListenReachesListenersAsAnError) {
    // With no stream handler set, the listen request is answered as not implemented, and the
    // listener gets that as an error event.
    Listener unhandled;
    unhandled.listen(appEvents.receiveBroadcastStream());
    executor.runUntilIdle();
    EXPECT_EQ(unhandled.seen, (std::vector<std::string>{"error:not implemented"}));

    handleStreams(ChannelError{"permissionDenied", "No.", Value()});
    Listener refused;
    refused.listen(appEvents.receiveBroadcastStream());
    executor.runUntilIdle();
    EXPECT_EQ(refused.seen, (std::vector<std::string>{"error:permissionDenied"}));
    EXPECT_FALSE(sink->isActive()) << "a refused listen opens no period";
}

TEST_F(EventChannelTest, MalformedEventIsAStreamError) {
    handleStreams();
    Listener listener;
    listener.listen(appEvents.receiveBroadcastStream());
    executor.runUntilIdle();
    // Sent over the raw link to get past the sink's encoding: the text announces five bytes and
    // holds one. The bad event costs one error, and "next" shows that the stream stays open.
    link.host().send(kEvents, {0x07, 0x05, 'a'});
    sink->success("next");
    executor.runUntilIdle();
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"error:malformed", "next"}));
}

TEST_F(EventChannelTest, ASubscriptionKeepsItsStreamAlive) {
    handleStreams();
    Listener listener;
    listener.listen(appEvents.receiveBroadcastStream());  // the Stream object is gone at once
    executor.runUntilIdle();
    sink->success("still here");
    executor.runUntilIdle();
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"still here"}));

    // Cancelling must also work without the Stream object: the host still gets its cancel.
    listener.subscription.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"listen null", "cancel null"}));
}

TEST_F(EventChannelTest, HostEndsAnOpenPeriodBeforeANewListen) {
    handleStreams();
    // Drives the host with plain method calls on the event channel's name, because a stream would
    // not send a second listen while its first period is open.
    const MethodChannel control(link.app(), kEvents);
    control.invoke("listen", "one");
    executor.runUntilIdle();
    const EventSink firstSink = *sink;
    control.invoke("listen", "two");
    executor.runUntilIdle();

    // The cancel that the host makes for itself carries null, not the "one" of the period it
    // closes.
    EXPECT_EQ(calls, (std::vector<std::string>{"listen one", "cancel null", "listen two"}));
    EXPECT_FALSE(firstSink.isActive());
    EXPECT_TRUE(sink->isActive());

    // A cancel without a period is not an error, and other methods are not implemented.
    const auto cancel = control.invoke("cancel");
    const auto cancelAgain = control.invoke("cancel");
    const auto other = control.invoke("pause");
    executor.runUntilIdle();
    // The first cancel closes the period of "two"; the second finds none and still answers success
    // with null, but doesn't reach the handler. That leaves four entries: listen one, cancel null,
    // listen two, cancel null.
    EXPECT_EQ(cancel.peek()->value(), MethodResponse(Value()));
    EXPECT_EQ(cancelAgain.peek()->value(), MethodResponse(Value()));
    EXPECT_EQ(other.peek()->value(), MethodResponse(NotImplemented{}));
    EXPECT_EQ(calls.back(), "cancel null");
    EXPECT_EQ(calls.size(), 4U);
}

TEST_F(EventChannelTest, ReplacingTheStreamHandlerSilencesTheOldSink) {
    handleStreams();
    Listener listener;
    listener.listen(appEvents.receiveBroadcastStream());
    executor.runUntilIdle();
    const EventSink oldSink = *sink;

    // Installs an equal handler, so what silences the old sink is the replacement itself and not a
    // different behaviour of the new handler.
    handleStreams();
    oldSink.success("from the old handler");
    executor.runUntilIdle();
    EXPECT_FALSE(oldSink.isActive());
    EXPECT_TRUE(listener.seen.empty());
}

}  // namespace
}  // namespace toolkit
