#include "host/linux/X11OverlayWindowPort.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <utility>

#include "host/linux/OverlayPanel.h"
#include "host/linux/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

namespace corvane::host {

namespace {

constexpr long kAllDesktops = 0xFFFFFFFF;
constexpr long kNetWmStateAdd = 1;
// Tells the window manager the request comes from the user's side, not from an application
// asking for attention.
constexpr long kPagerSourceIndication = 2;

// Long enough for the App to put the focus into the text entry it asked the focus for, also on a
// busy machine.
constexpr auto kEngagementTime = std::chrono::seconds(5);

// A change of the keyboard focus to or from `window` itself, leaving out what a keyboard grab
// (a window manager's window switcher) or the pointer's place alone causes.
bool isFocusChangeOf(const xcb_generic_event_t& event, xcb_window_t window) {
    const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&>(event);
    return focus.event == window && focus.detail != XCB_NOTIFY_DETAIL_POINTER &&
           focus.detail != XCB_NOTIFY_DETAIL_INFERIOR &&
           (focus.mode == XCB_NOTIFY_MODE_NORMAL || focus.mode == XCB_NOTIFY_MODE_WHILE_GRABBED);
}

}  // namespace

X11OverlayWindowPort::X11OverlayWindowPort(OverlayPanel& panel) : panel_(&panel) {
    panel_->winId();
    nativeWindow_ = panel_->windowHandle()->winId();
    panel_->windowHandle()->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                const bool active = state == Qt::ApplicationActive;
                if (std::exchange(wasActive_, active) && !active && observer_ != nullptr) {
                    observer_->applicationDidResignActive();
                }
            });
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        notifyScreensChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { notifyScreensChanged(); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { notifyScreensChanged(); });
    for (QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { focusWidgetChanged(now); });
    engagementDeadline_.setSingleShot(true);
    engagementDeadline_.setInterval(kEngagementTime);
    connect(&engagementDeadline_, &QTimer::timeout, this, [this] {
        if (textInput_ && !textInput_->engaged) {
            endTextInput();
        }
    });
    qApp->installNativeEventFilter(this);
}

X11OverlayWindowPort::~X11OverlayWindowPort() {
    qApp->removeNativeEventFilter(this);
    if (QWindow* window = panel_->windowHandle()) {
        window->removeEventFilter(this);
    }
}

bool X11OverlayWindowPort::nativeEventFilter(const QByteArray& eventType, void* message,
                                             qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) {
        return false;
    }
    const auto& event = *static_cast<const xcb_generic_event_t*>(message);
    const auto window = static_cast<xcb_window_t>(nativeWindow_);
    switch (event.response_type & ~0x80) {
        case XCB_FOCUS_IN:
            if (isFocusChangeOf(event, window)) {
                wasActive_ = true;
            }
            break;
        case XCB_FOCUS_OUT:
            if (isFocusChangeOf(event, window)) {
                focusLeftWindow();
            }
            break;
        default:
            break;
    }
    return false;
}

void X11OverlayWindowPort::focusLeftWindow() {
    // Whoever took the focus keeps it.
    endTextInput();
    if (std::exchange(wasActive_, false) && observer_ != nullptr) {
        observer_->applicationDidResignActive();
    }
}

void X11OverlayWindowPort::focusWidgetChanged(QWidget* now) {
    if (!textInput_) {
        return;
    }
    if (isTextEntry(now)) {
        textInput_->engaged = true;
        engagementDeadline_.stop();
    } else if (textInput_->engaged) {
        endTextInput();
    }
}

bool X11OverlayWindowPort::isTextEntry(const QWidget* widget) const {
    return widget != nullptr && panel_->isAncestorOf(widget) &&
           (qobject_cast<const QLineEdit*>(widget) != nullptr ||
            qobject_cast<const QTextEdit*>(widget) != nullptr ||
            qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(widget) != nullptr);
}

void X11OverlayWindowPort::watchScreen(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { notifyScreensChanged(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { notifyScreensChanged(); });
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { notifyScreensChanged(); });
}

void X11OverlayWindowPort::notifyScreensChanged() {
    if (observer_ != nullptr) {
        observer_->screenParametersChanged();
    }
}

bool X11OverlayWindowPort::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (observer_ != nullptr &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        observer_->pointerMovedOverWindow();
    }
    return false;
}

void X11OverlayWindowPort::setObserver(Observer* observer) {
    observer_ = observer;
}

bool X11OverlayWindowPort::isVisible() const {
    return panel_->isVisible();
}

void X11OverlayWindowPort::orderFrontRegardless() {
    if (!panel_->isVisible()) {
        // Written on the unmapped window, the properties are read by the window manager as the
        // window maps.
        desktopPropertiesCurrent_ = false;
        applyDesktopProperties();
    }
    panel_->show();
    panel_->raise();
    adoptNativeWindow();
}

void X11OverlayWindowPort::orderOut() {
    panel_->hide();
    // Window managers drop a withdrawn window's state.
    desktopPropertiesCurrent_ = false;
}

void X11OverlayWindowPort::setKeptAbove(bool above) {
    setFlag(Qt::WindowStaysOnTopHint, above);
}

void X11OverlayWindowPort::setDecorated(bool decorated) {
    setFlag(Qt::FramelessWindowHint, !decorated);
}

void X11OverlayWindowPort::setFlag(Qt::WindowType flag, bool on) {
    QWindow* window = panel_->windowHandle();
    const Qt::WindowFlags flags = window->flags();
    const Qt::WindowFlags wanted = on ? (flags | flag) : (flags & ~flag);
    if (wanted != flags) {
        window->setFlags(wanted);
        // The widget keeps its own copy of the flags; tell it without touching the window.
        panel_->overrideWindowFlags(wanted);
    }
}

void X11OverlayWindowPort::setOpaque(bool opaque) {
    panel_->setOpaque(opaque);
}

void X11OverlayWindowPort::joinAllDesktops() {
    joinsAllDesktops_ = true;
    if (!desktopPropertiesCurrent_) {
        applyDesktopProperties();
    }
}

PixelRect X11OverlayWindowPort::frame() const {
    const QRect geometry = panel_->geometry();
    return {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

void X11OverlayWindowPort::setFrame(const PixelRect& frame) {
    // Moved first, then sized: a window manager may take a move and a resize in one request
    // that leaves one edge where it was for a resize from the other edge, and keep the window on
    // the monitor it is on (a wide display to the left of a narrow one, reached from the narrow
    // one, kept the window's left edge on the narrow one).
    panel_->move(frame.x, frame.y);
    panel_->resize(frame.width, frame.height);
}

double X11OverlayWindowPort::devicePixelRatio() const {
    return panel_->devicePixelRatioF();
}

std::optional<Point> X11OverlayWindowPort::pointerLocation() const {
    const QPoint position = QCursor::pos();
    return Point{static_cast<double>(position.x()), static_cast<double>(position.y())};
}

void X11OverlayWindowPort::setInputShape(const std::optional<std::vector<PixelRect>>& shape) {
    inputShape_ = shape;
    applyInputShape();
}

bool X11OverlayWindowPort::compositingManagerRunning() const {
    x11::Display* display = x11::display();
    return display != nullptr && x11::compositingManagerRunning(display);
}

void X11OverlayWindowPort::activateForTextInput() {
    x11::Display* display = x11::display();
    if (!textInput_) {
        const unsigned long previous = display != nullptr ? x11::focusedWindow(display) : 0;
        textInput_ = TextInput{previous != nativeWindow_ ? previous : 0};
    }
    if (!textInput_->engaged) {
        engagementDeadline_.start();
    }
    setFlag(Qt::WindowDoesNotAcceptFocus, false);
    orderFrontRegardless();
    panel_->activateWindow();
}

void X11OverlayWindowPort::endTextInput() {
    if (!textInput_) {
        return;
    }
    const unsigned long previous = textInput_->previousFocus;
    textInput_.reset();
    engagementDeadline_.stop();
    setFlag(Qt::WindowDoesNotAcceptFocus, true);
    x11::Display* display = x11::display();
    if (display != nullptr && previous != 0 && x11::hasInputFocus(display, nativeWindow_)) {
        x11::focusWindow(display, previous);
    }
}

bool X11OverlayWindowPort::hasKeyboardFocus() const {
    return panel_->isActiveWindow() || QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void X11OverlayWindowPort::focusContentView() {
    QWidget& content = panel_->contentView();
    // The window's own focus widget: a text field of the App that has the focus keeps it, also
    // one clicked while the window was not yet active, which gets the focus as the window does.
    QWidget* focus = panel_->focusWidget();
    if (focus == nullptr || (focus != &content && !content.isAncestorOf(focus))) {
        content.setFocus(Qt::ActiveWindowFocusReason);
    }
}

void X11OverlayWindowPort::adoptNativeWindow() {
    const WId current = panel_->windowHandle()->winId();
    if (current == nativeWindow_) {
        return;
    }
    nativeWindow_ = current;
    desktopPropertiesCurrent_ = false;
    applyDesktopProperties();
    applyInputShape();
}

void X11OverlayWindowPort::applyInputShape() {
    x11::Display* display = x11::display();
    if (display == nullptr) {
        return;
    }
    if (!inputShape_) {
        XShapeCombineMask(display, nativeWindow_, ShapeInput, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> rectangles;
        rectangles.reserve(inputShape_->size());
        for (const PixelRect& rect : *inputShape_) {
            // InputShape keeps every rectangle within the protocol's 16-bit fields.
            rectangles.push_back({static_cast<short>(rect.x), static_cast<short>(rect.y),
                                  static_cast<unsigned short>(rect.width),
                                  static_cast<unsigned short>(rect.height)});
        }
        XShapeCombineRectangles(display, nativeWindow_, ShapeInput, 0, 0, rectangles.data(),
                                static_cast<int>(rectangles.size()), ShapeSet, Unsorted);
    }
    XFlush(display);
}

void X11OverlayWindowPort::applyDesktopProperties() {
    x11::Display* display = x11::display();
    if (display == nullptr || !joinsAllDesktops_) {
        return;
    }
    const Window window = nativeWindow_;
    const Atom desktop = x11::atom(display, "_NET_WM_DESKTOP");
    const Atom state = x11::atom(display, "_NET_WM_STATE");
    const Atom sticky = x11::atom(display, "_NET_WM_STATE_STICKY");
    const Atom skipTaskbar = x11::atom(display, "_NET_WM_STATE_SKIP_TASKBAR");
    const Atom skipPager = x11::atom(display, "_NET_WM_STATE_SKIP_PAGER");

    const long allDesktops = kAllDesktops;
    XChangeProperty(display, window, desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&allDesktops), 1);
    std::vector<Atom> states = x11::atomList(display, window, state);
    for (const Atom wanted : {sticky, skipTaskbar, skipPager}) {
        if (std::find(states.begin(), states.end(), wanted) == states.end()) {
            states.push_back(wanted);
        }
    }
    // Xlib takes 32-bit items as longs.
    const std::vector<long> items(states.begin(), states.end());
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
    if (panel_->isVisible()) {
        // A mapped window's state is the window manager's: ask it.
        x11::sendToWindowManager(display, window, desktop, kAllDesktops, kPagerSourceIndication);
        x11::sendToWindowManager(display, window, state, kNetWmStateAdd, static_cast<long>(sticky),
                                 static_cast<long>(skipTaskbar), kPagerSourceIndication);
        x11::sendToWindowManager(display, window, state, kNetWmStateAdd,
                                 static_cast<long>(skipPager), 0, kPagerSourceIndication);
    }
    XFlush(display);
    desktopPropertiesCurrent_ = true;
}

}  // namespace corvane::host
