#pragma once

#include "host/linux/X11PointerTranslator.h"
#include "host/window/PointerCapture.h"

namespace corvane::host {

class XInputConnection;

// Every mouse and pen event of the session on X11: raw motion and button events of every pointing
// device on the root window. Raw events carry no screen position, so each event takes the
// pointer's position at the moment it is read. A device with an "Abs Pressure" valuator is a pen,
// its "Abs Tilt X" and "Abs Tilt Y" valuators the tilt.
class XInputPointerCapture final : public PointerCapture {
  public:
    // The connection must outlive the capture.
    explicit XInputPointerCapture(XInputConnection& connection);
    ~XInputPointerCapture() override;
    XInputPointerCapture(const XInputPointerCapture&) = delete;
    XInputPointerCapture& operator=(const XInputPointerCapture&) = delete;

    void start(Handler handler) override;
    void stop() override;

  private:
    void handle(const RawPointerEvent& event);
    PointerDeviceAxes queryAxes(int deviceId);

    XInputConnection& connection_;
    Handler handler_;
    X11PointerTranslator translator_;
};

}  // namespace corvane::host
