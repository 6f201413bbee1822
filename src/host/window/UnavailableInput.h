#pragma once

#include <chrono>
#include <optional>

#include "host/keys/KeyCapture.h"
#include "host/window/PointerCapture.h"

namespace corvane::host {

// Keys and pointers of a session that lets this program watch neither (no usable X input
// extension): nothing is ever observed and no key can be withheld, so no hotkey fires, no hold
// starts and no pen sample is sent, while everything else of the host works.
class UnavailableKeyCapture final : public KeyCapture {
  public:
    void setHandlers(std::function<void(const ObservedKeyEvent&)>, std::function<void()>) override {
    }
    double uptime() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    bool physicalKeyIsDown(std::int64_t) override { return false; }
    bool applicationIsActive() override { return false; }
    bool hasAccessibilityPermission() override { return false; }
    void startKeyMonitors() override {}
    void removeKeyMonitors() override {}
    bool createEventTap(const std::optional<HoldKeyCombination>&) override { return false; }
    void destroyEventTap() override {}
    bool withholdHoldKey(const std::optional<HoldKeyCombination>& combination) override {
        return !combination;
    }
};

class UnavailablePointerCapture final : public PointerCapture {
  public:
    void start(Handler) override {}
    void stop() override {}
};

}  // namespace corvane::host
