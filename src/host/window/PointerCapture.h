#pragma once

#include <functional>

#include "host/window/PointerEvent.h"

namespace corvane::host {

// Every mouse and pen event of the session, in this program's window and in others. The
// program's is X11; tests use a fake. UI thread only.
class PointerCapture {
  public:
    using Handler = std::function<void(const PointerEvent& event)>;

    virtual ~PointerCapture() = default;

    // Calls `handler` for each event from now until stop(); replaces an earlier handler.
    virtual void start(Handler handler) = 0;
    virtual void stop() = 0;
};

}  // namespace corvane::host
