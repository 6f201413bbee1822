#pragma once

#include <optional>
#include <vector>

#include "host/window/HostGeometry.h"

namespace corvane::host {

// The window system's side of the overlay panel: the one platform window, and the notices the
// host observes while it lives. Coordinates are the toolkit's global logical pixels.
class OverlayWindowPort {
  public:
    // Notices from the window system; each may come several times for one change.
    class Observer {
      public:
        virtual ~Observer() = default;
        virtual void applicationDidResignActive() = 0;
        virtual void screenParametersChanged() = 0;
        // The pointer moved over the window while the window takes its events.
        virtual void pointerMovedOverWindow() = 0;
    };

    virtual ~OverlayWindowPort() = default;

    // Null stops the notices.
    virtual void setObserver(Observer* observer) = 0;

    virtual bool isVisible() const = 0;
    // Shows the window without activating it and raises it above its siblings.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    // The window manager keeps the window above ordinary windows.
    virtual void setKeptAbove(bool above) = 0;
    // Title bar and border from the window manager.
    virtual void setDecorated(bool decorated) = 0;
    // Opaque: filled with the window colour; otherwise every pixel the App leaves is clear.
    virtual void setOpaque(bool opaque) = 0;
    // On every desktop, sticky, and left out of task bars and pagers.
    virtual void joinAllDesktops() = 0;

    virtual PixelRect frame() const = 0;
    virtual void setFrame(const PixelRect& frame) = 0;
    // Device pixels per logical pixel on the window's screen.
    virtual double devicePixelRatio() const = 0;
    // Where the pointer is; nothing when the window system cannot say.
    virtual std::optional<Point> pointerLocation() const = 0;

    // The device pixels (from the window's top-left corner) that take pointer input; clicks
    // elsewhere reach the windows below. Nothing: the whole window takes input.
    virtual void setInputShape(const std::optional<std::vector<PixelRect>>& shape) = 0;
    // A compositing manager draws translucent windows over what lies below them; without one
    // their clear pixels show black.
    virtual bool compositingManagerRunning() const = 0;

    // The window never takes the keyboard focus by itself, not through a click or a drag either:
    // the application the presenter works in keeps it. Only for typing into the App may it take
    // the focus: this lets it, asks the window system for it and shows the window in front. The
    // typing ends when the App's text entry loses the focus, or with endTextInput().
    virtual void activateForTextInput() = 0;
    // Typing ends: the window no longer takes the focus and, when it has it, hands it back to the
    // window that had it before the typing began. Nothing when no typing goes on.
    virtual void endTextInput() = 0;
    // The window has keyboard focus, or the application is the active one.
    virtual bool hasKeyboardFocus() const = 0;
    // Gives keyboard focus to the App's view inside the window.
    virtual void focusContentView() = 0;
};

}  // namespace corvane::host
