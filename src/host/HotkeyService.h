#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "toolkit/messaging/Value.h"

namespace corvane::host {

// What the window and the key-event channel ask of the global hotkey engine.
class HotkeyService {
  public:
    // Receives one key-event map per key event, in the order the events were made.
    using KeyEventSink = std::function<void(const toolkit::Map& keyEvent)>;

    virtual ~HotkeyService() = default;

    // Makes `subscription` the one key events go to, through `sink`; the same subscription
    // again changes nothing. False when the subscription is not positive or changed meanwhile.
    virtual bool listenKeys(std::int64_t subscription, KeyEventSink sink) = 0;
    // Ends `subscription` when it is the one in force; another one is left alone. False only
    // for a subscription that is not positive.
    virtual bool cancelKeys(std::int64_t subscription) = 0;
    // Ends a hold in progress, telling the subscription in force.
    virtual void releaseHold() = 0;
    // The product's key filter is in force.
    virtual bool productEventTapActive() const = 0;
    // The last attempt at the product's key filter failed for want of permission.
    virtual bool activeFilterPermissionRequired() const = 0;
    // Stops observing and withholding keys for good; the window is going away.
    virtual void shutDown() = 0;
};

// Keeps the App's key subscription but observes no key: no hotkey fires and no hold starts.
class IdleHotkeyService final : public HotkeyService {
  public:
    bool listenKeys(std::int64_t subscription, KeyEventSink sink) override;
    bool cancelKeys(std::int64_t subscription) override;
    void releaseHold() override {}
    bool productEventTapActive() const override { return false; }
    bool activeFilterPermissionRequired() const override { return false; }
    void shutDown() override;

    std::optional<std::int64_t> subscription() const { return subscription_; }

  private:
    std::optional<std::int64_t> subscription_;
    KeyEventSink sink_;
};

}  // namespace corvane::host
