#pragma once

// The unit tests' fake host (the real window over fakes of the window system, on a real
// in-process link), with a call from the App's side that never fails a test. Two screens
// ("screen-7" and "screen-9") and a recording backend whose sessions start and stop at once.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host/support/FakeHost.h"
#include "toolkit/messaging/MethodChannel.h"

namespace corvane::host::fuzzing {

class HostUnderTest : public testing::FakeHost {
  public:
    explicit HostUnderTest(bool nativeInputEnabled = false) : FakeHost(nativeInputEnabled) {
        // Read by the host when asked, not as it wakes.
        screens.list = {
            {7, "left", {0, 0, 1280, 720}, {0, 0, 1280, 700}, 1},
            {9, "right", {1280, 0, 960, 540}, {1280, 0, 960, 540}, 2},
        };
        screens.main = 0;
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
};

}  // namespace corvane::host::fuzzing
