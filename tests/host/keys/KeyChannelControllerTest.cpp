/*
 * Drives the key-event channel from both ends: listen and cancel go in as method calls, and key
 * events come back as raw messages on the channel of the same name. The fixture installs the App's
 * receiver and starts key monitoring; space() then feeds one key event and runs the executor, so
 * that its messages have arrived when it returns. A subscription number travels in both
 * directions, and the received list keeps the order of the messages. Error codes and message
 * fields are taken from the channel contract.
 */
#include "host/keys/KeyChannelController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/channel/HostChannels.h"
#include "host/support/HostHarness.h"
#include "native/support/ChannelContract.h"

namespace corvane::host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using toolkit::ChannelError;
using toolkit::Map;
using toolkit::MethodResponse;
using toolkit::Value;
using Json = corvane::testing::ChannelContract::Json;

// The platform's key code, not the character code, which would be 32.
constexpr std::int64_t kSpace = 49;

const Json& keyEvents() {
    return corvane::testing::ChannelContract::get().document().at("keyEvents");
}

// The contract's error answer with that message.
ChannelError contractError(const std::string& message, Value details = {}) {
    // Searches by message, so the tests need not repeat the code. The details are not looked up
    // but come from the caller.
    for (const Json& error : keyEvents().at("errors")) {
        if (error.at("message") == message) {
            return ChannelError{error.at("code").get<std::string>(), message, std::move(details)};
        }
    }
    // The empty error returned after this lets the caller's comparison run on, but the test has
    // already failed.
    ADD_FAILURE() << "no such error in the contract: " << message;
    return {};
}

// The key-event channel of a woken window, with the real hotkey engine behind it, watching keys
// while this program has the focus.
class KeyChannelTest : public ::testing::Test {
  protected:
    KeyChannelTest() {
        // The App's side of the raw key-event messages: each must be a success envelope of a
        // map with the contract's fields; the test reads "type subscription" of each.
        host.link.app().setHandler(kKeyEventsChannel, [this](toolkit::Bytes message,
                                                             toolkit::Reply) {
            // A failed ASSERT leaves only this lambda: the test is marked as failed and goes on,
            // and the bad message is not added to the received list.
            const auto envelope = toolkit::decodeEnvelope(message);
            ASSERT_TRUE(envelope.ok());
            const Value* value = std::get_if<Value>(&envelope.value());
            ASSERT_NE(value, nullptr) << "an error envelope";
            corvane::testing::expectMatches(
                *value, Json{{"kind", "map"}, {"fields", keyEvents().at("message").at("fields")}},
                "key event");
            const Map* map = value->asMap();
            ASSERT_NE(map, nullptr);
            received.push_back(*map->get("type").asString() + " " +
                               std::to_string(*map->get("subscription").asInt()));
        });
        // Plain key monitors start a hold only while this program is active, so without this flag
        // the tests would see no events.
        host.keyCapture.active = true;
        host.hotkeys.startKeyMonitor();
    }

    MethodResponse call(const std::string& method, const Value& arguments) {
        return host.respond(keys, method, arguments);
    }
    static Value subscription(std::int64_t id) { return Map{{"subscription", id}}; }

    // The clock moves on before each event, so its timestamp is later than whatever the engine
    // noted before. The set of held keys is kept in step because the engine consults it besides
    // the events.
    void space(KeyEventType type) {
        host.keyCapture.now += 1;
        if (type == KeyEventType::keyDown) {
            host.keyCapture.keysDown.insert(kSpace);
        } else {
            host.keyCapture.keysDown.erase(kSpace);
        }
        host.hotkeys.handleKeyEvent(
            ObservedKeyEvent{type, kSpace, {}, 0, host.keyCapture.now, false});
        host.executor.runUntilIdle();
    }

    // Must stay declared above the channel, whose initializer uses host.link.
    testing::HostHarness host;
    toolkit::MethodChannel keys{host.link.app(), std::string(kKeyEventsChannel)};
    std::vector<std::string> received;
};

TEST_F(KeyChannelTest, ASubscriptionThatIsNotAPositiveIntegerIsRefused) {
    // Only the integer type counts, and only above 0: 2.0 is refused although it is whole, and
    // true is not taken as 1. A wrong key, no map at all and a bare list fail in the same way.
    const std::vector<Value> malformed = {
        Map{{"subscription", true}},
        Map{{"subscription", 2.5}},
        Map{{"subscription", 2.0}},
        Map{{"subscription", 0}},
        Map{{"subscription", -3}},
        Map{{"subscription", "7"}},
        Map{{"id", 7}},
        Value(),
        toolkit::List{Value(7)},
    };
    // A valid subscription comes first, so that the check after the loop can show that no refused
    // call replaced or ended it.
    ASSERT_EQ(call("listen", subscription(5)), MethodResponse(Value()));
    for (const Value& arguments : malformed) {
        // The error's details echo the arguments as they were sent, so each case needs its own
        // expected error.
        const ChannelError invalid = contractError("Invalid key subscription.", arguments);
        EXPECT_EQ(call("listen", arguments), MethodResponse(invalid)) << arguments;
        EXPECT_EQ(call("cancel", arguments), MethodResponse(invalid)) << arguments;
    }
    EXPECT_EQ(host.hotkeys.keySubscription(), 5);
    EXPECT_EQ(call("poll", subscription(5)), MethodResponse(toolkit::NotImplemented{}));
}

TEST_F(KeyChannelTest, ANewSubscriptionEndsTheHoldOfTheOldOneFirst) {
    ASSERT_EQ(call("listen", subscription(5)), MethodResponse(Value()));
    ASSERT_EQ(call("listen", subscription(5)), MethodResponse(Value()));
    space(KeyEventType::keyDown);
    // The key is down at this moment, so 5 gets its key-up before 9 takes over. Otherwise the App
    // would be left with a hold of 5 that does not end.
    ASSERT_EQ(call("listen", subscription(9)), MethodResponse(Value()));
    // The key still down does not start a hold for the new subscription; pressed anew it does.
    space(KeyEventType::keyDown);
    space(KeyEventType::keyUp);
    space(KeyEventType::keyDown);
    EXPECT_THAT(received, ElementsAre("poll:keyDown 5", "poll:keyUp 5", "poll:keyDown 9"));
}

TEST_F(KeyChannelTest, CancellingAnotherSubscriptionChangesNothing) {
    ASSERT_EQ(call("listen", subscription(5)), MethodResponse(Value()));
    // Succeeds without an error, although 6 is not the subscription in force.
    ASSERT_EQ(call("cancel", subscription(6)), MethodResponse(Value()));
    space(KeyEventType::keyDown);
    // Cancelling during a hold ends it, which is where the key-up for 5 comes from. The release
    // and the press after it send nothing.
    ASSERT_EQ(call("cancel", subscription(5)), MethodResponse(Value()));
    space(KeyEventType::keyUp);
    space(KeyEventType::keyDown);
    EXPECT_THAT(received, ElementsAre("poll:keyDown 5", "poll:keyUp 5"));
    EXPECT_EQ(host.hotkeys.keySubscription(), std::nullopt);
}

TEST_F(KeyChannelTest, WithoutTheWindowTheChannelIsGoneAndEventsAreDropped) {
    ASSERT_EQ(call("listen", subscription(5)), MethodResponse(Value()));
    // The engine outlives the window, so the next key event is still handled but finds nobody to
    // send to.
    host.window.reset();
    space(KeyEventType::keyDown);
    EXPECT_THAT(received, IsEmpty());
    EXPECT_EQ(call("listen", subscription(6)), MethodResponse(toolkit::NotImplemented{}));
}

}  // namespace
}  // namespace corvane::host
