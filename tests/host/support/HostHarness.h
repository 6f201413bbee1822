#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <variant>

#include "host/channel/HostChannels.h"
#include "host/support/FakeHost.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"
#include "toolkit/messaging/MethodChannel.h"

namespace corvane::host::testing {

// The fake host with the App's end of the native method channel, and checks of its answers.
class HostHarness : public FakeHost {
  public:
    using FakeHost::FakeHost;

    // The answer to one call on `channel` once the link is idle; NotImplemented when it never
    // settled (which the test then sees as a mismatch).
    toolkit::MethodResponse respond(const toolkit::MethodChannel& channel, std::string_view method,
                                    const toolkit::Value& arguments = {}) {
        const auto future = channel.invoke(method, arguments);
        executor.runUntilIdle();
        const auto* outcome = future.peek();
        if (outcome == nullptr || !outcome->hasValue()) {
            ADD_FAILURE() << method << " did not settle with an answer";
            return toolkit::NotImplemented{};
        }
        return outcome->value();
    }

    // The reply envelope of a native method that answers with one.
    toolkit::Map call(std::string_view method, const toolkit::Value& arguments = {}) {
        const auto response = respond(native, method, arguments);
        const auto* value = std::get_if<toolkit::Value>(&response);
        if (value == nullptr || value->asMap() == nullptr) {
            ADD_FAILURE() << method << " did not answer with a reply map";
            return {};
        }
        return *value->asMap();
    }

    // The "value" of a successful reply.
    toolkit::Value valueOf(std::string_view method, const toolkit::Value& arguments = {}) {
        const toolkit::Map reply = call(method, arguments);
        EXPECT_EQ(reply.get("ok"), toolkit::Value(true)) << method;
        return reply.get("value");
    }

    // A hold of the Space key in progress, with this program focused and the events going to
    // `received` (as the key channel would send them).
    void holdSpace(toolkit::List* received = nullptr) {
        hotkeys.listenKeys(7, [received](const toolkit::Map& event) {
            if (received != nullptr) {
                received->push_back(event);
            }
        });
        keyCapture.active = true;
        hotkeys.startKeyMonitor();
        keyCapture.now += 1;
        hotkeys.handleKeyEvent({KeyEventType::keyDown, 49, {}, 0, keyCapture.now, false});
        ASSERT_TRUE(hotkeys.isHolding());
    }

    toolkit::Map windowStateAfter(std::string_view method, const toolkit::Value& arguments = {}) {
        const toolkit::Value value = valueOf(method, arguments);
        return value.asMap() != nullptr ? *value.asMap() : toolkit::Map{};
    }

    toolkit::MethodChannel native{link.app(), std::string(kNativeMethodChannel)};
};

}  // namespace corvane::host::testing
