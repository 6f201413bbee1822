#pragma once

#include <optional>
#include <string>
#include <vector>

// Xlib's own names stay out of headers: its macros (None, Bool, Status...) break Qt's headers
// included after it.
struct _XDisplay;
struct xcb_connection_t;

namespace corvane::host::x11 {

using Display = ::_XDisplay;
using Atom = unsigned long;
using Window = unsigned long;

// Small helpers over the toolkit's own X11 connection. Xlib errors go to the toolkit's error
// handler, which ignores them, so a window that vanished meanwhile costs nothing.

// Whether the X server `name` names (a DISPLAY value) accepts a connection; asked before the
// toolkit connects, as the toolkit aborts the process when it cannot.
bool serverAnswers(const std::string& name);

// The toolkit's connection; null when the session is not X11.
Display* display();
// The same connection as XCB sees it, for requests whose errors are to be checked rather than
// reported by the toolkit; null when the session is not X11.
xcb_connection_t* connection();
Atom atom(Display* display, const char* name);

// A compositing manager owns the selection _NET_WM_CM_S<screen>.
bool compositingManagerRunning(Display* display);
// A window manager that follows the EWMH conventions runs and says it supports `feature`.
bool windowManagerSupports(Display* display, Atom feature);

// How many bits deep a window's pixels are (32: they carry alpha); 0 when it cannot be told.
int windowDepth(Display* display, Window window);

// The items of a window's ATOM-list or WINDOW-list property (empty when it has none).
std::vector<Atom> atomList(Display* display, Window window, Atom property);
std::vector<Window> windowList(Display* display, Window window, Atom property);
std::optional<unsigned long> cardinal(Display* display, Window window, Atom property);

// The window that has the keyboard focus: the one the window manager made active when it says so
// (the focus may sit on a child of it), else the server's focus window; 0 when no window has it.
Window focusedWindow(Display* display);
// Whether the server's keyboard focus is on `window`.
bool hasInputFocus(Display* display, Window window);
// Gives the keyboard focus to `window`: through the window manager when one runs (asked as the
// user's own choice), else directly.
void focusWindow(Display* display, Window window);

// Asks the window manager to change a window's state: an EWMH client message to the root
// window.
void sendToWindowManager(Display* display, Window window, Atom messageType, long data0,
                         long data1 = 0, long data2 = 0, long data3 = 0);

}  // namespace corvane::host::x11
