/*
 * Turns the toolkit's screens into plain descriptions and picks the one that counts as main. Both
 * methods walk QGuiApplication::screens() afresh and keep nothing between calls, so an index from
 * mainScreenIndex() fits a list from screens() only while the set of screens stays the same. The
 * output numbers and the keyboard focus are asked over the toolkit's own X11 connection; without
 * one, no screen gets an output number and the primary screen is main.
 */
#include "host/linux/QtScreenSource.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <map>
#include <string>

#include "host/linux/X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace corvane::host {

namespace {

Rect rectOf(const QRect& rect) {
    return {static_cast<double>(rect.x()), static_cast<double>(rect.y()),
            static_cast<double>(rect.width()), static_cast<double>(rect.height())};
}

// RandR output numbers by output name.
std::map<std::string, std::uint32_t> outputNumbers() {
    std::map<std::string, std::uint32_t> numbers;
    x11::Display* display = x11::display();
    if (display == nullptr) {
        return numbers;
    }
    // The Current variant returns what the server already knows; the plain call would probe the
    // hardware for changes, which can be slow.
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) {
        return numbers;
    }
    for (int index = 0; index < resources->noutput; ++index) {
        const RROutput output = resources->outputs[index];
        if (XRROutputInfo* info = XRRGetOutputInfo(display, resources, output)) {
            // The name comes with a length, and the string copies it before the info is freed
            // below.
            numbers.emplace(std::string(info->name, static_cast<std::size_t>(info->nameLen)),
                            static_cast<std::uint32_t>(output));
            XRRFreeOutputInfo(info);
        }
    }
    XRRFreeScreenResources(resources);
    return numbers;
}

// The monitor's own name when it reports one, else the output's.
std::string nameOf(const QScreen& screen) {
    // A missing part leaves only a space at one end: "" and "X27" give "X27", and two empty parts
    // trim to nothing, which selects the output's name.
    const QString model = (screen.manufacturer() + QLatin1Char(' ') + screen.model()).trimmed();
    return (model.isEmpty() ? screen.name() : model).toStdString();
}

}  // namespace

std::vector<ScreenDescription> QtScreenSource::screens() const {
    const auto numbers = outputNumbers();
    std::vector<ScreenDescription> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        ScreenDescription description;
        const auto number = numbers.find(screen->name().toStdString());
        if (number != numbers.end()) {
            description.displayNumber = number->second;
        }
        description.name = nameOf(*screen);
        description.frame = rectOf(screen->geometry());
        description.visibleFrame = rectOf(screen->availableGeometry());
        description.scaleFactor = screen->devicePixelRatio();
        screens.push_back(std::move(description));
    }
    return screens;
}

std::optional<std::size_t> QtScreenSource::mainScreenIndex() const {
    const auto screens = QGuiApplication::screens();
    QScreen* main = QGuiApplication::primaryScreen();
    if (x11::Display* display = x11::display()) {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        Window child = None;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        Window root = None;
        int ignored = 0;
        unsigned border = 0;
        unsigned depth = 0;
        // None and PointerRoot are not windows and must not reach the geometry request. The order
        // matters: XGetGeometry supplies the root that XTranslateCoordinates needs. Its own
        // position is ignored because it is relative to the parent, which may be a window
        // manager's frame.
        if (focus != None && focus != PointerRoot &&
            XGetGeometry(display, focus, &root, &ignored, &ignored, &width, &height, &border,
                         &depth) != 0 &&
            XTranslateCoordinates(display, focus, root, 0, 0, &x, &y, &child) != 0) {
            // X11 positions are device pixels; the toolkit's screens are logical.
            const double ratio = main != nullptr ? main->devicePixelRatio() : 1.0;
            // With x 2000, width 800 and ratio 2 the centre is (2000 + 400) / 2 = 1200.
            const QPoint centre(static_cast<int>((x + static_cast<int>(width) / 2) / ratio),
                                static_cast<int>((y + static_cast<int>(height) / 2) / ratio));
            // A centre that lies on no screen leaves the primary one chosen.
            if (QScreen* focused = QGuiApplication::screenAt(centre)) {
                main = focused;
            }
        }
    }
    const auto found = screens.indexOf(main);
    if (found < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found);
}

}  // namespace corvane::host
