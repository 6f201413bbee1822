/*
 * Wraps the Xlib calls the host makes on the toolkit's connection, which the toolkit owns and
 * callers must not close. Window properties are read through property32, where a failed read, a
 * wrong type and an empty property all give an empty list. Focus questions and requests go through
 * the window manager when windowManagerSupports confirms the feature, and straight to the X server
 * otherwise.
 */
#include "host/linux/X11Display.h"

#include <QGuiApplication>
#include <algorithm>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace corvane::host::x11 {

namespace {

// The property's items when it has the given type and 32-bit format.
std::vector<unsigned long> property32(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // The length counts 32-bit units, so at most the first 1024 items are read.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType,
                           &actualFormat, &count, &remaining, &data) == Success &&
        data != nullptr) {
        if (actualType == type && actualFormat == 32) {
            // Xlib hands 32-bit items out as longs.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        // Freed outside the type check, since Xlib may allocate a buffer even when no items match.
        XFree(data);
    }
    return items;
}

// Tells the window manager that a request comes from the user's side, not from an application
// asking for attention.
constexpr long kSourcePager = 2;

Window serverFocus(Display* display) {
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    return focus == PointerRoot ? None : focus;
}

}  // namespace

// Uses a connection of its own and nothing of the toolkit, so it needs no application object.
bool serverAnswers(const std::string& name) {
    Display* connection = XOpenDisplay(name.c_str());
    if (connection == nullptr) {
        return false;
    }
    XCloseDisplay(connection);
    return true;
}

Display* display() {
    // The interface is null when the toolkit runs on a platform other than X11; the application
    // object must exist.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        return x11->display();
    }
    return nullptr;
}

xcb_connection_t* connection() {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        return x11->connection();
    }
    return nullptr;
}

Atom atom(Display* display, const char* name) {
    // False creates the atom when the server has none of that name yet.
    return XInternAtom(display, name, False);
}

bool compositingManagerRunning(Display* display) {
    // Each screen has its own selection, which a compositing manager owns while it runs: screen 0
    // gives "_NET_WM_CM_S0".
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, atom(display, selection.c_str())) != None;
}

bool windowManagerSupports(Display* display, Atom feature) {
    const Window root = DefaultRootWindow(display);
    const Atom check = atom(display, "_NET_SUPPORTING_WM_CHECK");
    const auto rootCheck = property32(display, root, check, XA_WINDOW);
    if (rootCheck.empty()) {
        return false;
    }
    // A stale check window left by a window manager that is gone does not point to itself.
    const auto selfCheck = property32(display, rootCheck.front(), check, XA_WINDOW);
    if (selfCheck.empty() || selfCheck.front() != rootCheck.front()) {
        return false;
    }
    // Read only after the check window has proved itself, because this list also stays on the root
    // when its window manager is gone.
    const auto supported = atomList(display, root, atom(display, "_NET_SUPPORTED"));
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

std::vector<Atom> atomList(Display* display, Window window, Atom property) {
    const auto items = property32(display, window, property, XA_ATOM);
    return {items.begin(), items.end()};
}

std::vector<Window> windowList(Display* display, Window window, Atom property) {
    const auto items = property32(display, window, property, XA_WINDOW);
    return {items.begin(), items.end()};
}

int windowDepth(Display* display, Window window) {
    XWindowAttributes attributes{};
    // Zero stands for a failed query, so a comparison with a wanted depth such as 32 is then
    // false.
    return XGetWindowAttributes(display, window, &attributes) != 0 ? attributes.depth : 0;
}

std::optional<unsigned long> cardinal(Display* display, Window window, Atom property) {
    const auto items = property32(display, window, property, XA_CARDINAL);
    // An absent property stays distinct from one that holds 0.
    if (items.empty()) {
        return std::nullopt;
    }
    return items.front();
}

Window focusedWindow(Display* display) {
    const Atom active = atom(display, "_NET_ACTIVE_WINDOW");
    if (windowManagerSupports(display, active)) {
        const auto windows = windowList(display, DefaultRootWindow(display), active);
        // A window manager may report that no window is active; the server's focus then decides.
        if (!windows.empty() && windows.front() != None) {
            return windows.front();
        }
    }
    return serverFocus(display);
}

bool hasInputFocus(Display* display, Window window) {
    // serverFocus gives None when no particular window has the focus, so without the first test
    // None would count as focused.
    return window != None && serverFocus(display) == window;
}

void focusWindow(Display* display, Window window) {
    const Atom active = atom(display, "_NET_ACTIVE_WINDOW");
    if (windowManagerSupports(display, active)) {
        sendToWindowManager(display, window, active, kSourcePager, CurrentTime);
    } else {
        // The server refuses the focus to a window that is not viewable, so the window must be
        // shown first.
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    }
    // Sends the buffered request now instead of with some later call.
    XFlush(display);
}

void sendToWindowManager(Display* display, Window window, Atom messageType, long data0, long data1,
                         long data2, long data3) {
    // Zeroed so that the data item not set below goes out as 0.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = messageType;
    event.xclient.format = 32;
    event.xclient.data.l[0] = data0;
    event.xclient.data.l[1] = data1;
    event.xclient.data.l[2] = data2;
    event.xclient.data.l[3] = data3;
    // The event names the target window but goes to the root, where these masks deliver it to the
    // window manager. It is only buffered here: the caller must flush or sync.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace corvane::host::x11
