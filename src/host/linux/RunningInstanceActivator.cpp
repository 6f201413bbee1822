#include "host/linux/RunningInstanceActivator.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/linux/X11Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvane::host {

namespace {

// The pager source: the request stands for the user, so focus-stealing prevention lets it pass.
constexpr long kSourcePager = 2;

// Top-level windows: the root's children (a hidden window is never reparented) and the
// window manager's client list (a shown one may sit inside a frame).
std::vector<Window> topLevelWindows(Display* display) {
    const Window root = DefaultRootWindow(display);
    std::vector<Window> windows;
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0 &&
        children != nullptr) {
        windows.assign(children, children + count);
        XFree(children);
    }
    for (const Window client :
         x11::windowList(display, root, x11::atom(display, "_NET_CLIENT_LIST"))) {
        if (std::find(windows.begin(), windows.end(), client) == windows.end()) {
            windows.push_back(client);
        }
    }
    return windows;
}

bool hasClass(Display* display, Window window, std::string_view windowClass) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) {
        return false;
    }
    const bool matches = hint.res_class != nullptr && windowClass == hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return matches;
}

}  // namespace

bool activateRunningInstance(std::string_view windowClass, pid_t self) {
    Display* display = x11::display();
    if (display == nullptr) {
        return false;
    }
    const Atom pidAtom = x11::atom(display, "_NET_WM_PID");
    for (const Window window : topLevelWindows(display)) {
        const auto pid = x11::cardinal(display, window, pidAtom);
        if (!pid || *pid == static_cast<unsigned long>(self) ||
            !hasClass(display, window, windowClass)) {
            continue;
        }
        const Atom activeWindow = x11::atom(display, "_NET_ACTIVE_WINDOW");
        // A window manager ignores a window it does not manage: that one is raised directly.
        XWindowAttributes attributes{};
        const bool unmanaged =
            XGetWindowAttributes(display, window, &attributes) != 0 && attributes.override_redirect;
        if (!unmanaged && x11::windowManagerSupports(display, activeWindow)) {
            x11::sendToWindowManager(display, window, activeWindow, kSourcePager, CurrentTime);
        } else {
            XRaiseWindow(display, window);
        }
        XSync(display, False);
        return true;
    }
    return false;
}

}  // namespace corvane::host
