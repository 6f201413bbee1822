#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <variant>

#include "host/channel/HostChannels.h"
#include "host/keys/MacOSHotkeyService.h"
#include "host/support/FakeHostServices.h"
#include "host/support/FakeKeyCapture.h"
#include "host/support/FakeOverlayWindowPort.h"
#include "host/support/FakeRecordingBackend.h"
#include "host/window/MainVellumWindow.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"
#include "toolkit/messaging/MethodChannel.h"

namespace corvane::host::testing {

// The real window over fake ports, woken on the host side of a real in-process link, with the
// App's end of the native method channel: every call crosses the real codec.
class HostHarness {
  public:
    // `recordingBackend`: in place of the fake `recording`.
    explicit HostHarness(bool nativeInputEnabled = false,
                         RecordingBackend* recordingBackend = nullptr) {
        window = MainVellumWindow::create({
            .port = &port,
            .screens = &screens,
            .permissions = &permissions,
            .hotkeys = &hotkeys,
            .pointers = &pointers,
            .contentView = &contentView,
            .recording = recordingBackend != nullptr ? recordingBackend : &recording,
            .executor = &executor,
            .nativeInputEnabled = nativeInputEnabled,
            .wallClock = [this] { return instantFromEpochMicros(wallClockMicros); },
        });
        window->awake(link.host());
    }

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

    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    FakeOverlayWindowPort port;
    FakeScreenSource screens;
    FakePermissionProbe permissions;
    // The real hotkey engine over a fake window system.
    FakeKeyCapture keyCapture;
    MacOSHotkeyService hotkeys{keyCapture};
    FakePointerCapture pointers;
    std::int64_t wallClockMicros = 1'700'000'000'000'000;
    FakeInkViewParent contentView;
    FakeRecordingBackend recording;
    std::shared_ptr<MainVellumWindow> window;
    toolkit::MethodChannel native{link.app(), std::string(kNativeMethodChannel)};
};

}  // namespace corvane::host::testing
