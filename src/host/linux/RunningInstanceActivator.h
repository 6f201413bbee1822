#pragma once

#include <sys/types.h>
#include <string_view>

namespace corvane::host {

// Brings the host that holds the instance lock to the front: its overlay window is the top-level
// window with the host's window class whose process is not this one. With a window manager the
// window is activated through it, else raised. Returns whether such a window was found.
bool activateRunningInstance(std::string_view windowClass, pid_t self);

}  // namespace corvane::host
