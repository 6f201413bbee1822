#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/keys/KeyCapture.h"

namespace corvane::host::testing {

// The window system as the hotkey service sees it, set by the test: the clock, the keys held
// down, the focus, the permission, and whether the filter and the withholding can be had.
// Records what the service asked for.
class FakeKeyCapture final : public KeyCapture {
  public:
    double now = 10.0;
    std::set<std::int64_t> keysDown;
    bool active = false;
    bool accessibility = true;
    bool tapAvailable = true;
    // Another program withholds every key already.
    bool withholdingRefused = false;

    bool monitoring = false;
    bool tap = false;
    std::optional<HoldKeyCombination> withheld;
    std::vector<std::string> requests;
    std::function<void(const ObservedKeyEvent&)> keyHandler;
    std::function<void()> activationHandler;

    void setHandlers(std::function<void(const ObservedKeyEvent&)> onKeyEvent,
                     std::function<void()> onActivationChanged) override {
        keyHandler = std::move(onKeyEvent);
        activationHandler = std::move(onActivationChanged);
    }
    double uptime() override { return now; }
    bool physicalKeyIsDown(std::int64_t keyCode) override { return keysDown.contains(keyCode); }
    bool applicationIsActive() override { return active; }
    bool hasAccessibilityPermission() override { return accessibility; }

    void startKeyMonitors() override {
        monitoring = true;
        requests.push_back("monitors on");
    }
    void removeKeyMonitors() override {
        monitoring = false;
        requests.push_back("monitors off");
    }
    bool createEventTap(const std::optional<HoldKeyCombination>& holdKey) override {
        tap = tapAvailable && !(holdKey && withholdingRefused);
        requests.push_back(tap ? "tap on" : "tap refused");
        return tap;
    }
    void destroyEventTap() override {
        tap = false;
        withheld.reset();
        requests.push_back("tap off");
    }
    bool withholdHoldKey(const std::optional<HoldKeyCombination>& combination) override {
        if (combination && withholdingRefused) {
            requests.push_back("withhold refused");
            return false;
        }
        withheld = combination;
        requests.push_back(combination ? "withhold " + std::to_string(combination->keyCode)
                                       : "withhold nothing");
        return true;
    }
};

}  // namespace corvane::host::testing
