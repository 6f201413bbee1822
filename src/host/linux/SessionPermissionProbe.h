#pragma once

#include "host/window/PermissionProbe.h"

namespace corvane::host {

// X11 has no permission system: any client may observe every key and pointer of the session, so
// everything is granted. A Wayland session (the host then runs through XWayland) shows a client
// only its own input: everything is denied, and nothing the host can ask changes that.
class SessionPermissionProbe final : public PermissionProbe {
  public:
    // `waylandSession`: the session is Wayland, from XDG_SESSION_TYPE or WAYLAND_DISPLAY.
    explicit SessionPermissionProbe(bool waylandSession) : waylandSession_(waylandSession) {}

    PermissionState current() const override;
    void requestAccessibility() override {}

  private:
    bool waylandSession_;
};

}  // namespace corvane::host
