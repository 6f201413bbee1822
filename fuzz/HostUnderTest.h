#pragma once

// The real host window over the unit tests' fakes of the window system, woken on the host side of
// a real in-process link, with helpers to call it from the App's side: every call crosses the
// real codec. Two screens ("screen-7" and "screen-9") and a recording backend whose sessions
// start and stop at once.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/support/FakeHostServices.h"
#include "host/support/FakeKeyCapture.h"
#include "host/support/FakeOverlayWindowPort.h"
#include "host/support/FakeRecordingBackend.h"
#include "host/window/MainVellumWindow.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"
#include "toolkit/messaging/MethodChannel.h"

namespace corvane::host::fuzzing {

class HostUnderTest {
  public:
    explicit HostUnderTest(bool nativeInputEnabled = false) {
        screens.list = {
            {7, "left", {0, 0, 1280, 720}, {0, 0, 1280, 700}, 1},
            {9, "right", {1280, 0, 960, 540}, {1280, 0, 960, 540}, 2},
        };
        screens.main = 0;
        window = MainVellumWindow::create({
            .port = &port,
            .screens = &screens,
            .permissions = &permissions,
            .hotkeys = &hotkeys,
            .pointers = &pointers,
            .contentView = &contentView,
            .recording = &recording,
            .executor = &executor,
            .nativeInputEnabled = nativeInputEnabled,
            .wallClock = [] { return instantFromEpochMicros(1'700'000'000'000'000); },
        });
        window->awake(link.host());
    }

    // The answer to one call from the App's side. Waits out the host's timers when it must (the
    // text input focus waits for the window system), so a call the host meant to answer has been.
    std::optional<toolkit::MethodResponse> call(std::string_view channel, std::string_view method,
                                                const toolkit::Value& arguments) {
        const auto future =
            toolkit::MethodChannel(link.app(), std::string(channel)).invoke(method, arguments);
        executor.runUntilIdle();
        if (future.peek() == nullptr) {
            executor.advance(std::chrono::seconds(5));
        }
        const auto* outcome = future.peek();
        if (outcome == nullptr || !outcome->hasValue()) {
            return std::nullopt;
        }
        return outcome->value();
    }

    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    testing::FakeOverlayWindowPort port;
    testing::FakeScreenSource screens;
    testing::FakePermissionProbe permissions;
    testing::FakeKeyCapture keyCapture;
    MacOSHotkeyService hotkeys{keyCapture};
    testing::FakePointerCapture pointers;
    testing::FakeInkViewParent contentView;
    testing::FakeRecordingBackend recording;
    std::shared_ptr<MainVellumWindow> window;
};

}  // namespace corvane::host::fuzzing
