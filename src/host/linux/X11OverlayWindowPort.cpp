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
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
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

// Restacks closer together than this wait for the rest of the gap.
constexpr auto kRestackGap = std::chrono::milliseconds(100);

// A notice of the structure of `window` sent to `reportedTo`: the window itself, or its parent
// for the parent's SubstructureNotify.
struct StructureNotice {
    xcb_window_t reportedTo;
    xcb_window_t window;
    // The window is one the window manager does not manage (for a map or configure notice).
    bool overrideRedirect;
};

template <typename Notice>
StructureNotice noticeOf(const xcb_generic_event_t& event) {
    const auto& notice = reinterpret_cast<const Notice&>(event);
    if constexpr (requires { notice.override_redirect; }) {
        return {notice.event, notice.window, notice.override_redirect != 0};
    } else {
        return {notice.event, notice.window, false};
    }
}

std::optional<StructureNotice> structureNotice(const xcb_generic_event_t& event) {
    switch (event.response_type & ~0x80) {
        case XCB_CREATE_NOTIFY: {
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            return StructureNotice{created.parent, created.window, created.override_redirect != 0};
        }
        case XCB_DESTROY_NOTIFY:
            return noticeOf<xcb_destroy_notify_event_t>(event);
        case XCB_UNMAP_NOTIFY:
            return noticeOf<xcb_unmap_notify_event_t>(event);
        case XCB_MAP_NOTIFY:
            return noticeOf<xcb_map_notify_event_t>(event);
        case XCB_REPARENT_NOTIFY:
            return noticeOf<xcb_reparent_notify_event_t>(event);
        case XCB_CONFIGURE_NOTIFY:
            return noticeOf<xcb_configure_notify_event_t>(event);
        case XCB_GRAVITY_NOTIFY:
            return noticeOf<xcb_gravity_notify_event_t>(event);
        case XCB_CIRCULATE_NOTIFY:
            return noticeOf<xcb_circulate_notify_event_t>(event);
        default:
            return std::nullopt;
    }
}

// The root window's children, bottom to top; empty when the server cannot say.
std::vector<xcb_window_t> stackingOrder(xcb_connection_t* connection, xcb_window_t root) {
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// The topmost of `windows` that is shown and managed by the window manager and not one of
// `skipped`; XCB_NONE when there is none. The windows are asked all at once; one that went away
// meanwhile counts as not shown.
xcb_window_t topmostManaged(xcb_connection_t* connection, const std::vector<xcb_window_t>& windows,
                            const std::vector<xcb_window_t>& skipped) {
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        cookies.push_back(xcb_get_window_attributes(connection, window));
    }
    xcb_window_t topmost = XCB_NONE;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, cookies[i], &error), &std::free);
        std::free(error);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            attributes->override_redirect == 0 &&
            std::find(skipped.begin(), skipped.end(), windows[i]) == skipped.end()) {
            topmost = windows[i];
        }
    }
    return topmost;
}

// The toolkit makes these windows override-redirect.
bool isUnmanaged(const QWindow& window) {
    return window.type() == Qt::Popup || window.type() == Qt::ToolTip ||
           window.flags().testFlag(Qt::X11BypassWindowManagerHint);
}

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
    stackingCheck_.setSingleShot(true);
    connect(&stackingCheck_, &QTimer::timeout, this, [this] { keepAboveOtherWindows(); });
    qApp->installNativeEventFilter(this);
    watchTopLevelWindows(true);
}

X11OverlayWindowPort::~X11OverlayWindowPort() {
    watchTopLevelWindows(false);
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
    if (const auto notice = structureNotice(event); notice && rootWindow_ != 0 &&
                                                    notice->reportedTo == rootWindow_ &&
                                                    notice->window != rootWindow_) {
        // A window came up, or one managed by the window manager may have been stacked anew.
        const int type = event.response_type & ~0x80;
        if (notice->window != window &&
            (type == XCB_MAP_NOTIFY || type == XCB_CIRCULATE_NOTIFY ||
             (type == XCB_CONFIGURE_NOTIFY && !notice->overrideRedirect))) {
            scheduleStackingCheck();
        }
        // The port asked for these notices; the toolkit would take each of them for a change of
        // the screens.
        return true;
    }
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
    adoptNativeWindow();
    if (unmanaged()) {
        keepAboveOtherWindows();
    } else {
        panel_->raise();
    }
}

void X11OverlayWindowPort::orderOut() {
    panel_->hide();
    // Window managers drop a withdrawn window's state.
    desktopPropertiesCurrent_ = false;
}

void X11OverlayWindowPort::setKeptAbove(bool above) {
    constexpr Qt::WindowFlags kAbove = Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
    if (((panel_->windowHandle()->flags() & kAbove) == kAbove) == above) {
        return;
    }
    // The window system takes a window as managed or not as it maps: a shown window goes out and
    // comes back (as a new native window, which the toolkit makes for the changed flags).
    const bool shown = panel_->isVisible();
    if (shown) {
        orderOut();
    }
    setFlags(kAbove, above);
    if (shown) {
        orderFrontRegardless();
    }
}

void X11OverlayWindowPort::setDecorated(bool decorated) {
    setFlags(Qt::FramelessWindowHint, !decorated);
}

void X11OverlayWindowPort::setFlags(Qt::WindowFlags changed, bool on) {
    QWindow* window = panel_->windowHandle();
    const Qt::WindowFlags flags = window->flags();
    const Qt::WindowFlags wanted = on ? (flags | changed) : (flags & ~changed);
    if (wanted != flags) {
        window->setFlags(wanted);
        // The widget keeps its own copy of the flags; tell it without touching the window.
        panel_->overrideWindowFlags(wanted);
    }
}

bool X11OverlayWindowPort::unmanaged() const {
    return isUnmanaged(*panel_->windowHandle());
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
    setFlags(Qt::WindowDoesNotAcceptFocus, false);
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
    setFlags(Qt::WindowDoesNotAcceptFocus, true);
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
    if (panel_->isVisible() && !unmanaged()) {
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

void X11OverlayWindowPort::watchTopLevelWindows(bool watch) {
    x11::Display* display = x11::display();
    if (display == nullptr) {
        return;
    }
    const Window root = DefaultRootWindow(display);
    // The event mask is this connection's, shared with the toolkit's own choice of notices.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, root, &attributes) == 0) {
        return;
    }
    const long mask = watch ? (attributes.your_event_mask | SubstructureNotifyMask)
                            : (attributes.your_event_mask & ~SubstructureNotifyMask);
    XSelectInput(display, root, mask);
    XFlush(display);
    rootWindow_ = watch ? root : 0;
}

void X11OverlayWindowPort::scheduleStackingCheck() {
    if (stackingCheck_.isActive() || !panel_->isVisible() || !unmanaged()) {
        return;
    }
    const auto since =
        sinceRestack_.isValid() ? std::chrono::milliseconds(sinceRestack_.elapsed()) : kRestackGap;
    stackingCheck_.start(std::max(kRestackGap - since, std::chrono::milliseconds(0)));
}

void X11OverlayWindowPort::keepAboveOtherWindows() {
    xcb_connection_t* connection = x11::connection();
    if (connection == nullptr || rootWindow_ == 0 || !panel_->isVisible() || !unmanaged()) {
        return;
    }
    const std::vector<xcb_window_t> order =
        stackingOrder(connection, static_cast<xcb_window_t>(rootWindow_));
    const auto self = std::find(order.begin(), order.end(), nativeWindow_);
    if (self == order.end()) {
        return;
    }
    // The program's own unmanaged windows (menus, tooltips) belong above the overlay.
    std::vector<QWindow*> own;
    std::vector<xcb_window_t> ownIds;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window != panel_->windowHandle() && window->isVisible() &&
            window->handle() != nullptr && isUnmanaged(*window)) {
            own.push_back(window);
            ownIds.push_back(static_cast<xcb_window_t>(window->winId()));
        }
    }
    const xcb_window_t covering =
        topmostManaged(connection, std::vector<xcb_window_t>(self + 1, order.end()), ownIds);
    bool ownCovered = std::any_of(order.begin(), self, [&ownIds](xcb_window_t window) {
        return std::find(ownIds.begin(), ownIds.end(), window) != ownIds.end();
    });
    if (covering != XCB_NONE) {
        // Right above it: other applications' unmanaged windows above it stay above the overlay.
        const std::uint32_t values[] = {covering, XCB_STACK_MODE_ABOVE};
        // Checked: the window below may have gone meanwhile, which is no fault worth a warning.
        std::free(xcb_request_check(
            connection, xcb_configure_window_checked(
                            connection, static_cast<xcb_window_t>(nativeWindow_),
                            XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values)));
        sinceRestack_.start();
        ownCovered = ownCovered || !own.empty();
    }
    if (ownCovered) {
        for (QWindow* window : own) {
            window->raise();
        }
    }
    xcb_flush(connection);
}

}  // namespace corvane::host
