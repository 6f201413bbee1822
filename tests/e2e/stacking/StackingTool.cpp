// What other programs do to the stacking of windows, for the whole-program tests:
//   unmanaged X Y WIDTH HEIGHT  shows a window that no window manager manages (override-redirect),
//                               as programs show their menus and tooltips; prints its id and
//                               keeps it until the program is ended or the X server goes away;
//   above WINDOW SIBLING        stacks WINDOW right above SIBLING, as a window manager stacks the
//                               windows it manages.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>

namespace {

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s unmanaged X Y WIDTH HEIGHT | above WINDOW SIBLING\n", program);
    return 2;
}

int showUnmanaged(Display* display, char** geometry) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), std::atoi(geometry[0]),
                      std::atoi(geometry[1]), static_cast<unsigned>(std::atoi(geometry[2])),
                      static_cast<unsigned>(std::atoi(geometry[3])), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    // Reading the connection, so that the end of the server ends this program (Xlib's default
    // handler exits), not only a signal: a test stopped early must not leave it behind.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

int stackAbove(Display* display, char** windows) {
    XWindowChanges changes{};
    changes.sibling = std::strtoul(windows[1], nullptr, 0);
    changes.stack_mode = Above;
    XConfigureWindow(display, std::strtoul(windows[0], nullptr, 0), CWSibling | CWStackMode,
                     &changes);
    // Closing flushes and frees (a sanitized build fails a program that ends holding memory).
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool unmanaged = argc == 6 && std::strcmp(argv[1], "unmanaged") == 0;
    const bool above = argc == 4 && std::strcmp(argv[1], "above") == 0;
    if (!unmanaged && !above) {
        return usage(argv[0]);
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    return unmanaged ? showUnmanaged(display, argv + 2) : stackAbove(display, argv + 2);
}
