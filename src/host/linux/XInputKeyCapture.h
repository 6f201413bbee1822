#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/keys/KeyCapture.h"
#include "host/linux/X11KeyTranslator.h"

class QObject;

namespace corvane::host {

class XInputConnection;

// The hotkey service's window system on X11. Keys are observed through raw events of every
// keyboard on the root window, with the modifiers worked out from the modifier keys' own events,
// and timed on the server's clock. The hold key is withheld by a passive grab of exactly its
// combination (with Caps Lock and Num Lock either way), taken asynchronously only: a synchronous
// grab would freeze every keyboard of the session whenever the UI thread is busy. Product hotkeys
// are observed, never grabbed. While the held key is grabbed the server sends all keyboard input
// to this program until its release.
class XInputKeyCapture final : public KeyCapture {
  public:
    // The connection must outlive the capture. `accessibilityGranted` tells whether the session
    // lets a program watch every key (X11 does, a Wayland session does not).
    XInputKeyCapture(XInputConnection& connection, std::function<bool()> accessibilityGranted);
    ~XInputKeyCapture() override;
    XInputKeyCapture(const XInputKeyCapture&) = delete;
    XInputKeyCapture& operator=(const XInputKeyCapture&) = delete;

    void setHandlers(std::function<void(const ObservedKeyEvent& event)> onKeyEvent,
                     std::function<void()> onActivationChanged) override;
    double uptime() override;
    bool physicalKeyIsDown(std::int64_t keyCode) override;
    // A window of this program has the keyboard focus.
    bool applicationIsActive() override;
    bool hasAccessibilityPermission() override { return accessibilityGranted_(); }
    void startKeyMonitors() override;
    void removeKeyMonitors() override;
    bool createEventTap(const std::optional<HoldKeyCombination>& holdKey) override;
    void destroyEventTap() override;
    bool withholdHoldKey(const std::optional<HoldKeyCombination>& combination) override;

  private:
    void observe(bool monitors, bool tap);
    void loadKeymap();
    bool grab(const HoldKeyCombination& combination);
    void ungrab(const HoldKeyCombination& combination);
    std::vector<unsigned> grabMasks(const HoldKeyCombination& combination) const;

    XInputConnection& connection_;
    std::function<bool()> accessibilityGranted_;
    std::function<void(const ObservedKeyEvent&)> onKeyEvent_;
    std::function<void()> onActivationChanged_;
    // Holds the connection to the application's focus changes.
    std::unique_ptr<QObject> focusContext_;
    X11KeyTranslator translator_;
    bool monitors_ = false;
    bool tap_ = false;
    std::optional<HoldKeyCombination> grabbed_;
};

}  // namespace corvane::host
