// Runs the channel contract of tests/data/channel/method-table.json against the real host: each
// method answers in the contract's envelope, with its value shape, capability words and
// failures, whether called as the App calls it, without arguments, or with every argument of
// another kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/support/HostHarness.h"
#include "native/support/ChannelContract.h"
#include "toolkit/async/Stream.h"
#include "toolkit/messaging/EventChannel.h"

namespace corvane::host {
namespace {

using corvane::testing::ChannelContract;
using corvane::testing::expectMatches;
using testing::HostHarness;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;
using Json = ChannelContract::Json;

// A value of another kind than the contract's, which the host must read as the default.
Value otherKind(const Json& field) {
    // Strings come first because the text used for the other kinds would be a proper value for
    // them.
    const std::string kind = field.at("kind").get<std::string>();
    if (kind == "string") {
        return 7;
    }
    if (kind == "list" || kind == "map") {
        return "x";
    }
    // Numbers and booleans land here and get text, which is of the wrong kind although it spells a
    // number.
    return "1";
}

// The arguments as the App sends them, none at all, and each argument of another kind.
std::vector<Value> argumentVariants(const Json& method) {
    const ChannelContract& contract = ChannelContract::get();
    const Json& fields = method.at("arguments");
    // A method without arguments has none to distort, so it gets null and a map with a key it does
    // not know, which it must tolerate.
    if (fields.empty()) {
        return {Value(), Value(Map{{"unexpected", true}})};
    }
    const Value asSent = contract.example(Json{{"kind", "map"}, {"fields", fields}});
    // A method with three arguments yields five variants: as sent, none at all, and one for each
    // argument.
    std::vector<Value> variants{asSent, Value()};
    for (const Json& field : fields) {
        // Starts again from the arguments as sent, so a variant has one wrong argument and the
        // others stay good. A failing variant then points to the argument that caused it.
        Map changed = *asSent.asMap();
        changed.set(field.at("key").get<std::string>(), otherKind(field));
        variants.emplace_back(std::move(changed));
    }
    return variants;
}

// A listed failure's exact message, or its prefix and suffix around a text of the system's.
bool sameMessage(const Json& listed, const std::string* message) {
    // An exact message takes precedence over a prefix. The pointer is null when the reply's
    // message is not text, and a listing that names a text then does not match.
    if (listed.contains("message")) {
        return message != nullptr && *message == listed.at("message").get<std::string>();
    }
    if (listed.contains("messagePrefix")) {
        // A listing without a suffix uses the empty string, with which any text ends.
        return message != nullptr &&
               message->starts_with(listed.at("messagePrefix").get<std::string>()) &&
               message->ends_with(listed.value("messageSuffix", std::string()));
    }
    // A listing that names neither leaves the message open, so even a missing one passes.
    return true;
}

// A failure reply must be one the contract lists for the method.
void expectListedFailure(const Map& failure, const Json& method, const std::string& where) {
    EXPECT_EQ(failure.get("service"), Value(method.at("service").get<std::string>())) << where;
    EXPECT_EQ(failure.get("operation"), Value(method.at("method").get<std::string>())) << where;
    const std::string* message = failure.get("message").asString();
    // Code, capability, recoverable flag and message must agree within one listed entry; a code
    // from one entry with the message of another is not accepted.
    for (const Json& listed : method.at("failures")) {
        // An entry may allow a second capability word for the same failure.
        const bool sameCapability =
            failure.get("capability") == Value(listed.at("capability").get<std::string>()) ||
            (listed.contains("alternativeCapability") &&
             failure.get("capability") ==
                 Value(listed.at("alternativeCapability").get<std::string>()));
        if (failure.get("code") == Value(listed.at("code").get<std::string>()) && sameCapability &&
            failure.get("recoverable") == Value(listed.at("recoverable").get<bool>()) &&
            sameMessage(listed, message)) {
            return;
        }
    }
    // Reached when no entry matched. The whole failure is printed, since which field differs
    // depends on the entry it is compared with.
    ADD_FAILURE() << where << ": a failure the contract does not list: " << Value(failure);
}

// Splits on the "ok" entry. A success is checked for its envelope, its capability word and the
// shape of its value; a failure for its envelope and then against the method's listed failures.
void expectContractReply(const Value& reply, const Json& method, const std::string& where) {
    const Json& envelope = ChannelContract::get().document().at("envelope");
    const Map* map = reply.asMap();
    // Leaves only this function, so the calling test goes on with its next variant.
    ASSERT_NE(map, nullptr) << where << ": " << reply;
    // Whatever is not exactly true is judged as a failure, so a reply without "ok" does not slip
    // through as a success.
    if (map->get("ok") == Value(true)) {
        expectMatches(reply, Json{{"kind", "map"}, {"fields", envelope.at("success")}}, where);
        const Json& words = method.at("capability");
        // The contract lists several allowed words because the capability depends on the host's
        // state.
        EXPECT_NE(std::find(words.begin(), words.end(), *map->get("capability").asString()),
                  words.end())
            << where << ": capability " << map->get("capability");
        expectMatches(map->get("value"), method.at("value"), where + ".value");
    } else {
        expectMatches(reply, Json{{"kind", "map"}, {"fields", envelope.at("failure")}}, where);
        expectListedFailure(*map->get("failure").asMap(), method, where);
    }
}

TEST(HostChannelContractTest, EveryMethodAnswersInTheContractsShapes) {
    for (const Json& method : ChannelContract::get().document().at("methods")) {
        const std::string name = method.at("method").get<std::string>();
        // The recording methods also where nothing can be recorded.
        const bool recording = method.at("service") == "recording";
        for (const bool recordable : recording ? std::vector{true, false} : std::vector{true})
            for (const Value& arguments : argumentVariants(method)) {
                // A fresh host for each call, so that no call depends on another.
                HostHarness host;
                // Set before the call, since the answer may depend on it.
                host.recording.supported.screenCapture = recordable;
                host.screens.list = {{60, "screen", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}};
                const auto response = host.respond(host.native, name, arguments);
                std::ostringstream where;
                where << name << " " << arguments;
                // The native channel puts its failures inside the reply map. A channel error or an
                // unimplemented method therefore fails here, and the test ends at the first one.
                const auto* reply = std::get_if<Value>(&response);
                ASSERT_NE(reply, nullptr) << where.str() << " was not answered with a reply";
                expectContractReply(*reply, method, where.str());
            }
    }
}

TEST(HostChannelContractTest, KeyEventCallsAnswerAsTheContractSays) {
    const Json& keyEvents = ChannelContract::get().document().at("keyEvents");
    HostHarness host;
    const toolkit::MethodChannel keys(host.link.app(), keyEvents.at("channel").get<std::string>());
    std::set<std::string> errorMessages;
    // Code and message are joined into one string, so a reply must match them as a pair and not
    // each from another entry.
    for (const Json& error : keyEvents.at("errors")) {
        errorMessages.insert(error.at("code").get<std::string>() + " " +
                             error.at("message").get<std::string>());
    }
    for (const Json& call : keyEvents.at("methods")) {
        const std::string name = call.at("method").get<std::string>();
        // Builds the arguments from the contract itself, so a field added there is sent here
        // without a change to the test.
        const Value asSent =
            ChannelContract::get().example(Json{{"kind", "map"}, {"fields", call.at("arguments")}});
        const auto answer = host.respond(keys, name, asSent);
        ASSERT_TRUE(std::holds_alternative<Value>(answer)) << name;
        expectMatches(std::get<Value>(answer), call.at("value"), name);

        // The value 1.0 is whole but of floating-point kind. It must be refused like a fraction,
        // because a subscription has to arrive as an integer.
        const auto refused = host.respond(keys, name, Map{{"subscription", 1.0}});
        const auto* error = std::get_if<toolkit::ChannelError>(&refused);
        ASSERT_NE(error, nullptr) << name;
        // An error without a message is looked up with an empty one in its place.
        EXPECT_EQ(errorMessages.count(error->code + " " + error->message.value_or("")), 1u)
            << name << ": " << *error;
    }
}

TEST(HostChannelContractTest, EventMapsAreTheContractsTypes) {
    const Json& document = ChannelContract::get().document();
    HostHarness host;
    List systemEvents;
    List recordingEvents;
    // The subscription is kept in a local, and so is the next one, to hold both open until the
    // events have been checked.
    const auto system =
        toolkit::EventChannel(host.link.app(),
                              document.at("systemEvents").at("channel").get<std::string>())
            .receiveBroadcastStream()
            .listen([&](const Value& event) { systemEvents.push_back(event); });
    const auto recording =
        toolkit::EventChannel(host.link.app(),
                              document.at("recordingEvents").at("channel").get<std::string>())
            .receiveBroadcastStream()
            .listen([&](const Value& event) { recordingEvents.push_back(event); });
    // Lets both subscriptions reach the host; signals raised before that would find no listener.
    host.executor.runUntilIdle();
    // Two different signals in one pass give two events: repeats of the same signal are merged,
    // different ones are not.
    host.port.observer()->applicationDidResignActive();
    host.port.observer()->screenParametersChanged();
    host.executor.runUntilIdle();

    ASSERT_EQ(systemEvents.size(), 2u);
    for (const Value& event : systemEvents) {
        // Finds the contract's entry by the event's type first, because each type has fields of
        // its own.
        const Json* type = nullptr;
        for (const Json& listed : document.at("systemEvents").at("types")) {
            if (event.asMap()->get("type") == Value(listed.at("type").get<std::string>())) {
                type = &listed;
            }
        }
        ASSERT_NE(type, nullptr) << event;
        expectMatches(event, Json{{"kind", "map"}, {"fields", type->at("fields")}}, "system event");
    }

    const Json& recordingContract = document.at("recordingEvents");
    // No recording call was made in this test, so the one event comes from subscribing: a new
    // listener is told the current state.
    ASSERT_EQ(recordingEvents.size(), 1u);
    expectMatches(recordingEvents.front(), recordingContract.at("message"), "recording event");
    // The shape alone would accept other numbers and phases, so the idle state is also compared
    // value by value.
    EXPECT_EQ(recordingEvents.front(),
              Value(Map{{"phase", "idle"}, {"elapsedMs", 0}, {"bytesWritten", 0}}));
}

}  // namespace
}  // namespace corvane::host
