// Times one start of a program on the X display: exec -> the first window of that process mapped,
// optionally exec -> the first pixels it changes in a band at the top of the screen (where a
// toolbar shows), then its resident memory and loaded shared objects after it has rested. Run by
// bench/startup_against_peer.sh, which compares two programs; prints one line of
// "key=value" words.
//
//   StartupProbe [--pixels ROWS] [--rest SECONDS] -- PROGRAM [ARGUMENTS...]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Starts the given program in a child process and measures every time from one steady-clock point
// taken just before the fork. The listener for new windows and the picture of the screen band have
// to be in place before that point, since the later steps compare against them. The parent then
// waits for a mapped window that carries the child's process id, watches the band for changes,
// lets the program rest, reads its figures from /proc and ends it. The exit code is 2 for bad
// usage or no display, 1 when no window was mapped, and 0 after a result line.
double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::optional<long> windowPid(Display* display, Window window) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        // Xlib hands out 32-bit property values as an array of long, even where long has 64 bits,
        // so the data is read through a long pointer.
        pid = *reinterpret_cast<long*>(data);
    }
    // Data can be returned even when a check above failed, so it is freed whether or not a pid was
    // found.
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// A window can be gone by the time it is asked about.
int ignoreErrors(Display*, XErrorEvent*) {
    // Xlib's default handler would end the probe. With this one a failed request just makes its
    // call report failure, which the callers test.
    return 0;
}

// The band's pixels, or nothing when the grab failed.
std::vector<unsigned long> grab(Display* display, int rows) {
    const int width = DisplayWidth(display, DefaultScreen(display));
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(rows), AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    if (image == nullptr) {
        return pixels;
    }
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    // Row by row, so the pixel at x, y has index y * width + x, and two grabs with the same number
    // of rows can be compared index by index.
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return pixels;
}

std::size_t differing(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
    std::size_t count = 0;
    // Stops at the shorter list, so a failed, empty grab counts as no difference and not as a
    // changed screen.
    for (std::size_t index = 0; index < a.size() && index < b.size(); ++index) {
        count += a[index] != b[index] ? 1 : 0;
    }
    return count;
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // Skips the 6 characters of "VmRSS:"; strtol then passes over the blanks and stops at
            // the unit.
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

std::size_t sharedObjects(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> objects;
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
            // A library is usually mapped in several pieces with one line each. Only the path goes
            // into the set, so four lines for the same library count once.
            objects.insert(line.substr(slash));
        }
    }
    return objects.size();
}

// Asks politely first and polls for up to 300 * 10 ms = 3 s, then kills. Both ways wait for the
// child, so no zombie is left.
void end(pid_t pid) {
    kill(pid, SIGTERM);
    for (int tries = 0; tries < 300; ++tries) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    int rows = 0;
    double restSeconds = 10;
    // Ends up as the index of the program's name. For "--pixels 40 -- prog" the loop sets rows to
    // 40 and leaves first at 4. The "--" may be omitted, as the first word that is no option also
    // ends the loop.
    int first = 1;
    for (; first < argc; ++first) {
        const std::string word = argv[first];
        if (word == "--pixels" && first + 1 < argc) {
            rows = std::atoi(argv[++first]);
        } else if (word == "--rest" && first + 1 < argc) {
            restSeconds = std::atof(argv[++first]);
        } else if (word == "--") {
            ++first;
            break;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--pixels ROWS] [--rest SECONDS] -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "StartupProbe: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    // XGetImage fails for an area reaching beyond the screen, so the band is cut to the screen's
    // height.
    rows = std::min(rows, DisplayHeight(display, DefaultScreen(display)));
    const std::vector<unsigned long> before =
        rows > 0 ? grab(display, rows) : std::vector<unsigned long>{};
    // Waits until the server has handled the event selection, so that no window of the child can
    // be created unnoticed.
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output carries only the probe's line.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        // argv ends with a null pointer, so its tail serves directly as the argument list of the
        // program.
        execvp(argv[first], argv + first);
        std::perror("exec");
        // _exit skips the exit handlers and stdio buffers inherited from the parent. The parent
        // notices this exit in its wait loop.
        _exit(127);
    }

    std::optional<double> mappedMs;
    const auto deadline = start + std::chrono::seconds(30);
    auto mapped = [&](Window window) {
        // Windows of other processes, and those without a pid property, do not match. Once set,
        // the time is kept, so a second report of the same map changes nothing.
        if (!mappedMs && windowPid(display, window) == pid) {
            mappedMs = millisSince(start);
        }
    };
    while (!mappedMs && Clock::now() < deadline) {
        // Queued events are handled before the child is checked for an early exit. The poll sleeps
        // at most 1 ms, so an exit is noticed soon even when no event arrives.
        if (XPending(display) == 0) {
            pollfd watched{ConnectionNumber(display), POLLIN, 0};
            poll(&watched, 1, 1);
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "StartupProbe: %s exited before mapping a window\n",
                             argv[first]);
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            // Its own map is reported to the window itself, wherever a window manager puts it.
            const Window window = event.xcreatewindow.window;
            XSelectInput(display, window, StructureNotifyMask);
            // The window may have been mapped between its creation and the selection above, and
            // that event would not come again. Asking for its state after selecting closes the
            // gap.
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) != 0 &&
                attributes.map_state != IsUnmapped) {
                mapped(window);
            }
        } else if (event.type == MapNotify) {
            mapped(event.xmap.window);
        }
    }
    if (!mappedMs) {
        std::fprintf(stderr, "StartupProbe: no window of %s was mapped within 30 s\n", argv[first]);
        end(pid);
        return 1;
    }

    std::optional<double> pixelsMs;
    if (rows > 0) {
        // Many pixels, so that a blinking caret or a one-pixel border is no toolbar.
        constexpr std::size_t kEnough = 200;
        // The 30 s still count from the start, not from the mapping. If they run out, the result
        // line says "none" for the pixels.
        while (Clock::now() < deadline) {
            if (differing(before, grab(display, rows)) >= kEnough) {
                pixelsMs = millisSince(start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The rest begins after the window or the pixels were seen. The /proc figures must be read
    // before end(), as they vanish with the process.
    std::this_thread::sleep_for(std::chrono::duration<double>(restSeconds));
    const long rss = residentKilobytes(pid);
    const std::size_t objects = sharedObjects(pid);
    end(pid);
    XCloseDisplay(display);

    char pixels[32] = "none";
    if (pixelsMs) {
        std::snprintf(pixels, sizeof pixels, "%.1f", *pixelsMs);
    }
    std::printf("map_ms=%.1f pixels_ms=%s rss_kb=%ld shared_objects=%zu\n", *mappedMs, pixels, rss,
                objects);
    return 0;
}
