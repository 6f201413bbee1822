#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>

#include "host/linux/X11Display.h"

namespace corvane::host {

// Whether a compositing manager runs on the toolkit's X11 connection: told once at
// construction, then at every notice of a selection's owner that the X server sends through the
// XFixes extension (the same answer may come again). Without an X11 connection nothing is told;
// without XFixes only the start is.
class X11CompositingWatch final : public QAbstractNativeEventFilter {
  public:
    explicit X11CompositingWatch(std::function<void(bool running)> changed);
    ~X11CompositingWatch() override;
    X11CompositingWatch(const X11CompositingWatch&) = delete;
    X11CompositingWatch& operator=(const X11CompositingWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    std::function<void(bool running)> changed_;
    x11::Display* display_ = nullptr;
    int selectionNotifyType_ = -1;
};

}  // namespace corvane::host
