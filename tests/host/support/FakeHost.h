#pragma once

#include <cstdint>
#include <memory>

#include "host/keys/MacOSHotkeyService.h"
#include "host/support/FakeHostServices.h"
#include "host/support/FakeKeyCapture.h"
#include "host/support/FakeOverlayWindowPort.h"
#include "host/support/FakeRecordingBackend.h"
#include "host/window/MainVellumWindow.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane::host::testing {

// The real window over fake ports, woken on the host side of a real in-process link: what the
// App's end of the link sends crosses the real codec. Free of any test framework, so that the
// fuzz harnesses drive the same host as the unit tests.
class FakeHost {
  public:
    // `recordingBackend`: in place of the fake `recording`.
    explicit FakeHost(bool nativeInputEnabled = false,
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
};

}  // namespace corvane::host::testing
