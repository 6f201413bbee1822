#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "host/linux/X11PointerTranslator.h"
#include "host/linux/X11ServerTime.h"

class QObject;
struct _XDisplay;

namespace corvane::host {

// A raw key press or release of one keyboard.
struct RawKeyEvent {
    bool press = false;
    unsigned xKeycode = 0;
    // Seconds on the line of XInputConnection::serverTime.
    double timestamp = 0;
};

// This program's own connection to the X server for watching input: raw key and pointer events
// of every device on the root window, the hold key's passive grab, and the server's time. Apart
// from Qt's connection, so that raw events and grabs neither disturb Qt nor depend on it. Events
// are read on the UI thread from Qt's event loop, never from inside a call on the connection, so
// a handler is never re-entered. One per process (Xlib's error handler is process-wide).
class XInputConnection {
  public:
    // Nothing (and the reason in `error`) when the display cannot be opened or the server lacks
    // XInput 2.2: without 2.2 the release of a grabbed key is never reported.
    static std::unique_ptr<XInputConnection> open(std::string& error);
    ~XInputConnection();
    XInputConnection(const XInputConnection&) = delete;
    XInputConnection& operator=(const XInputConnection&) = delete;

    _XDisplay* display() const { return display_; }
    unsigned long root() const { return root_; }

    // Whether the root window delivers raw key events, and raw pointer events.
    void selectKeyEvents(bool selected);
    void selectPointerEvents(bool selected);
    std::function<void(const RawKeyEvent& event)> onRawKey;
    std::function<void(const RawPointerEvent& event)> onRawPointer;
    // The keyboard map or the set of input devices changed.
    std::function<void()> onKeymapChanged;
    std::function<void()> onDevicesChanged;

    // The server's time now (one round trip), in seconds on the line of the event time stamps.
    double serverTime();
    // The keys down now, as the server's key vector (one round trip).
    std::array<std::uint8_t, 32> keysDown();
    // Where the pointer is on the root window; asked once per batch of events read together.
    std::optional<std::pair<double, double>> pointerPosition();

    // Runs `requests` and waits for the server's answer to them: the first X error they caused
    // (such as BadAccess), or 0.
    int checked(const std::function<void()>& requests);

  private:
    XInputConnection(_XDisplay* display, int xinputOpcode);
    void readEvents();
    void applySelection();
    void refreshDevices();

    _XDisplay* display_;
    unsigned long root_;
    int xinputOpcode_;
    unsigned long timeWindow_ = 0;
    unsigned long timeAtom_ = 0;
    X11ServerTime serverTime_;
    // Owns the connections to Qt's event loop.
    std::unique_ptr<QObject> loopContext_;
    // Raw events come from slave devices and again from their master: only the slaves count.
    std::set<int> slaveDevices_;
    bool keysSelected_ = false;
    bool pointersSelected_ = false;
    bool keysApplied_ = false;
    bool pointersApplied_ = false;
    std::uint64_t batch_ = 0;
    std::uint64_t pointerBatch_ = 0;
    std::optional<std::pair<double, double>> pointer_;
};

}  // namespace corvane::host
