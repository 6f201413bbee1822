/*
 * Runs the overlay window: it drives the window port, connects the App's channels to the host
 * services and decides which pixels take clicks. Channel calls go to the dispatcher or the key
 * controller, while the window's own events leave through the system event sink. Pointer mode, the
 * regions and the port's pixel ratio determine the wanted input shape; refreshPassThrough()
 * compares it with the applied one and tells the port only of differences. Construction only wires
 * members together, so awake() must follow before channels or port notices work. Later work is
 * posted to the executor or a timer with weak references.
 */
#include "host/window/MainVellumWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "host/channel/HostChannels.h"
#include "host/channel/HostReplies.h"
#include "host/channel/NativeMethodDispatcher.h"
#include "host/channel/ProductStreamHandler.h"
#include "host/window/ScreenCoordinates.h"

namespace corvane::host {

namespace {

using std::chrono::milliseconds;

// How often keepInFront() raises the overlay again while pointer mode is on.
constexpr auto kZOrderInterval = milliseconds(500);
constexpr auto kFocusCheckInterval = milliseconds(10);
// Together with the interval this bounds the wait for focus to about 250 ms.
constexpr int kFocusChecks = 25;
// X11 window coordinates and sizes are 16-bit.
constexpr double kMaxWindowCoordinate = 32767;

// `bounds` in toolkit coordinates, rounded to whole logical pixels and kept within what the
// window system can place at `devicePixelRatio`.
PixelRect windowFrameFor(const Rect& bounds, double devicePixelRatio) {
    // Ratios below 1 count as 1, so the logical limit never exceeds the 16-bit one.
    const double ratio =
        std::isfinite(devicePixelRatio) && devicePixelRatio > 1 ? devicePixelRatio : 1.0;
    // At ratio 2 the limit is floor(32767 / 2) = 16383, so a width of 20000 becomes 16383, which
    // is 32766 device pixels and still fits.
    const double limit = std::floor(kMaxWindowCoordinate / ratio);
    const auto place = [limit](double value, double low) {
        return static_cast<int>(std::lround(std::clamp(value, low, limit)));
    };
    return {place(bounds.x, -limit), place(bounds.y, -limit), place(bounds.width, 1.0),
            place(bounds.height, 1.0)};
}

}  // namespace

// The constructor is private, which std::make_shared cannot reach. The shared_ptr is needed
// because weak_from_this() yields an empty reference without one.
std::shared_ptr<MainVellumWindow> MainVellumWindow::create(const Dependencies& dependencies) {
    return std::shared_ptr<MainVellumWindow>(new MainVellumWindow(dependencies));
}

// No handler is registered here: weak_from_this() is still empty during construction, so each
// callback would find the window gone. The hooks from nativeInputWindow() capture a plain `this`
// and are only called once the monitor is started or an event arrives.
MainVellumWindow::MainVellumWindow(const Dependencies& dependencies)
    : port_(dependencies.port),
      screens_(dependencies.screens),
      permissions_(dependencies.permissions),
      hotkeys_(dependencies.hotkeys),
      contentView_(dependencies.contentView),
      executor_(dependencies.executor),
      displayService_(*dependencies.screens),
      capabilities_(*dependencies.permissions, *dependencies.hotkeys,
                    dependencies.nativeInputEnabled),
      recording_(NativeRecordingMethods::create(dependencies.recording, *dependencies.screens)),
      dispatcher_(std::make_unique<NativeMethodDispatcher>(*this)),
      nativeInputMonitor_(dependencies.nativeInputEnabled, *dependencies.pointers,
                          dependencies.wallClock, nativeInputWindow()),
      zOrderTimer_(*dependencies.executor) {}

// Weak references have already expired here, but the port's observer and the monitor's hooks are
// plain pointers to this object and have to be detached by hand. The key channel control is empty
// if awake() never ran.
MainVellumWindow::~MainVellumWindow() {
    if (keyEventControl_) {
        keyEventControl_->setCallHandler({});
    }
    port_->setObserver(nullptr);
    zOrderTimer_.cancel();
    nativeInputMonitor_.stop();
    hotkeys_->teardown();
    nativeInkRenderTarget_.dispose();
    // A running movie is finished (bounded) before the program goes on exiting.
    recording_.reset();
}

void MainVellumWindow::awake(toolkit::BinaryMessenger& messenger) {
    setBorderless(true);
    setTransparent(true);
    setLevel(kOverlayLevel);
    applySpaceBehavior();
    orderOut();
    registerChannels(messenger);
    // Comes last, so a port notice finds the overlay state set and the channels registered.
    port_->setObserver(this);
}

void MainVellumWindow::registerChannels(toolkit::BinaryMessenger& messenger) {
    std::weak_ptr<MainVellumWindow> weak = weak_from_this();
    // A call that arrives after the window is gone is dropped; its caller hears "not
    // implemented".
    toolkit::MethodChannel(messenger, std::string(kNativeMethodChannel))
        .setCallHandler([weak](toolkit::MethodCall call, toolkit::PendingReply reply) {
            if (auto self = weak.lock()) {
                self->dispatcher_->handle(call, std::move(reply));
            }
        });
    configureKeyEventChannel(messenger);
    toolkit::EventChannel(messenger, std::string(kSystemEventsChannel))
        .setStreamHandler(streamHandler(&MainVellumWindow::listenToSystemEvents,
                                        &MainVellumWindow::cancelSystemEvents));
    toolkit::EventChannel(messenger, std::string(kRecordingEventsChannel))
        .setStreamHandler(streamHandler(&MainVellumWindow::listenToRecordingEvents,
                                        &MainVellumWindow::cancelRecordingEvents));
}

toolkit::StreamHandler MainVellumWindow::streamHandler(
    void (MainVellumWindow::*listen)(toolkit::EventSink), void (MainVellumWindow::*cancel)()) {
    std::weak_ptr<MainVellumWindow> weak = weak_from_this();
    return ProductStreamHandler(
               [weak, listen](toolkit::EventSink sink) {
                   if (auto self = weak.lock()) {
                       ((*self).*listen)(std::move(sink));
                   }
               },
               [weak, cancel] {
                   if (auto self = weak.lock()) {
                       ((*self).*cancel)();
                   }
               })
        .toStreamHandler();
}

void MainVellumWindow::listenToSystemEvents(toolkit::EventSink sink) {
    // The sink has to be in place first, since starting the monitor may send the permission notice
    // through it at once.
    systemEventSink_ = std::move(sink);
    nativeInputMonitor_.startIfEnabled();
}

void MainVellumWindow::cancelSystemEvents() {
    nativeInputMonitor_.stop();
    systemEventSink_.reset();
}

void MainVellumWindow::listenToRecordingEvents(toolkit::EventSink sink) {
    recording_->listen(std::move(sink));
}

void MainVellumWindow::cancelRecordingEvents() {
    recording_->cancel();
}

void MainVellumWindow::configureKeyEventChannel(toolkit::BinaryMessenger& messenger) {
    // The key controller sends through this plain pointer, so the messenger must outlive the
    // controller.
    toolkit::BinaryMessenger* link = &messenger;
    keyChannelController_ = std::make_shared<KeyChannelController>(
        *hotkeys_,
        [link](toolkit::Bytes event) { link->send(kKeyEventsChannel, std::move(event)); });
    keyEventControl_.emplace(messenger, std::string(kKeyEventsChannel));
    // The window's member is the owner; the handler's weak reference keeps the channel from
    // prolonging the controller's life. Once it is gone the caller gets an explicit error.
    std::weak_ptr<KeyChannelController> controller = keyChannelController_;
    keyEventControl_->setCallHandler(
        [controller](toolkit::MethodCall call, toolkit::PendingReply reply) {
            if (auto owner = controller.lock()) {
                owner->handle(call, reply);
            } else {
                reply.error(KeyChannelController::ownerUnavailable());
            }
        });
}

void MainVellumWindow::setBorderless(bool enabled) {
    if (enabled) {
        // Only the first of several enabling calls saves the mask; a second would otherwise save
        // the borderless one and lose the way back. The saved value also serves as the
        // "borderless" flag in windowState(). From the panel mask 15 the result is 0 | 32768 =
        // 32768, and disabling restores 15.
        if (!originalStyleMask_) {
            originalStyleMask_ = styleMask_;
        }
        styleMask_ &= ~(kTitled | kClosable | kMiniaturizable | kResizable);
        styleMask_ |= kFullSizeContentView;
    } else if (originalStyleMask_) {
        styleMask_ = *originalStyleMask_;
        originalStyleMask_.reset();
    }
    port_->setDecorated((styleMask_ & kTitled) != 0);
}

// The port is told only about opacity; the background alpha is kept for windowState().
void MainVellumWindow::setTransparent(bool enabled) {
    opaque_ = !enabled;
    backgroundAlpha_ = enabled ? 0.0 : 1.0;
    port_->setOpaque(opaque_);
}

// Starting from 0 the mask becomes 1 + 256 + 16 + 64 = 337. Repeating the call leaves it there but
// asks the port again, which keepInFront() relies on to renew the setting.
void MainVellumWindow::applySpaceBehavior() {
    collectionBehavior_ &= ~(kFullScreenPrimary | kFullScreenNone);
    collectionBehavior_ |= kJoinsAllSpaces | kFullScreenAuxiliary | kStationary | kIgnoresCycle;
    port_->joinAllDesktops();
}

// Any level other than the overlay's, not just the normal one, ends the kept-above state.
void MainVellumWindow::setLevel(int level) {
    level_ = level;
    port_->setKeptAbove(level == kOverlayLevel);
}

bool MainVellumWindow::isVisible() const {
    return port_->isVisible();
}

void MainVellumWindow::orderFrontRegardless() {
    port_->orderFrontRegardless();
}

void MainVellumWindow::orderOut() {
    port_->orderOut();
}

void MainVellumWindow::setFrameFromChannel(const Rect& bounds) {
    // The size is raised before the conversion, so the position is worked out for the raised
    // height and not for a zero or negative one.
    Rect sized = bounds;
    sized.width = std::max(sized.width, 1.0);
    sized.height = std::max(sized.height, 1.0);
    const Rect placed = ScreenCoordinates::forScreens(screens_->screens()).fromChannel(sized);
    port_->setFrame(windowFrameFor(placed, port_->devicePixelRatio()));
    // The shape is cut for one pixel ratio, and the port may report another after the move.
    refreshPassThrough();
}

void MainVellumWindow::setPointerMode(bool enabled) {
    // Set before any refresh below, since refreshPassThrough() reads it to choose between the cut
    // shape and full input. Switching off leaves level and desktop behaviour as they are.
    clickThroughEnabled_ = enabled;
    if (!enabled) {
        zOrderTimer_.cancel();
        refreshPassThrough();
        return;
    }
    setLevel(kOverlayLevel);
    applySpaceBehavior();
    if (isVisible()) {
        orderFrontRegardless();
    }
    startOverlayZOrderMonitor();
    refreshPassThrough();
}

void MainVellumWindow::setInteractiveRegions(std::vector<WindowInteractiveRegion> regions) {
    interactiveRegions_ = std::move(regions);
    // The cache is checked only against the pixel ratio, so new regions must discard it
    // explicitly.
    shape_.reset();
    refreshPassThrough();
}

// Cuts the shape on demand and keeps it until the regions or the ratio change. The returned
// reference points into that cache: don't hold it across a call that may replace the shape.
const InputShape& MainVellumWindow::currentShape() const {
    const double ratio = port_->devicePixelRatio();
    if (!shape_ || shape_->devicePixelRatio() != ratio) {
        shape_ = InputShape::fromRegions(interactiveRegions_, ratio);
    }
    return *shape_;
}

// Tests the regions whether or not pointer mode is on. A window at x 100 with width 50 covers 100
// up to but not including 150; the remaining offset, 0 to below 50, goes to the shape.
bool MainVellumWindow::isInteractiveScreenPoint(Point point) const {
    const PixelRect frame = port_->frame();
    const double x = point.x - frame.x;
    const double y = point.y - frame.y;
    if (!(x >= 0 && y >= 0 && x < frame.width && y < frame.height)) {
        return false;
    }
    return currentShape().containsLocalPoint(x, y);
}

void MainVellumWindow::refreshPassThrough() {
    if (!clickThroughEnabled_) {
        takeAllPointerInput();
        return;
    }
    const InputShape& wanted = currentShape();
    // An empty optional differs from every shape, so the first cut is always sent, even one
    // without rectangles. That one is not the same as the nullopt of takeAllPointerInput(): it
    // leaves no pixel that takes clicks.
    if (appliedShape_ != wanted) {
        port_->setInputShape(wanted.rects());
        appliedShape_ = wanted;
    }
}

void MainVellumWindow::takeAllPointerInput() {
    // Without an applied shape the window already takes all input, so the port is left alone.
    if (appliedShape_) {
        port_->setInputShape(std::nullopt);
        appliedShape_.reset();
    }
}

void MainVellumWindow::startOverlayZOrderMonitor() {
    // A running timer keeps its rhythm when pointer mode is set again; the direct call below
    // raises the overlay without waiting for the next tick.
    if (!zOrderTimer_.isActive()) {
        std::weak_ptr<MainVellumWindow> weak = weak_from_this();
        zOrderTimer_.start(kZOrderInterval, [weak] {
            if (auto self = weak.lock()) {
                self->keepInFront();
            }
        });
    }
    keepInFront();
}

void MainVellumWindow::keepInFront() {
    // Raising a hidden window could show it, and one at another level is not meant to cover the
    // rest, so both are left as they are.
    if (level_ == kOverlayLevel && isVisible()) {
        applySpaceBehavior();
        orderFrontRegardless();
    }
}

void MainVellumWindow::requestTextInputFocus(std::function<void(bool)> completion) {
    // In pointer mode this lifts the cut shape while focus is sought. It also clears the applied
    // shape, so the next refreshPassThrough() cuts it again.
    takeAllPointerInput();
    port_->activateForTextInput();
    if (level_ == kOverlayLevel) {
        orderFrontRegardless();
    }
    port_->focusContentView();
    // Here the completion runs before this method returns, so callers must be ready for it by
    // then.
    if (port_->hasKeyboardFocus()) {
        completion(true);
        return;
    }
    // The count drops by one before each check: the first runs with 24 left, and the 25th, with 0
    // left, is the last.
    scheduleFocusCheck(kFocusChecks, std::move(completion));
}

void MainVellumWindow::scheduleFocusCheck(int remainingChecks,
                                          std::function<void(bool)> completion) {
    std::weak_ptr<MainVellumWindow> weak = weak_from_this();
    // The completion is moved along the chain of checks, so just one holder can call it; the
    // lambda is mutable to allow that move.
    executor_->postDelayed(
        kFocusCheckInterval, [weak, remainingChecks, completion = std::move(completion)]() mutable {
            if (auto self = weak.lock()) {
                self->waitForTextInputFocus(remainingChecks - 1, std::move(completion));
            } else {
                completion(false);
            }
        });
}

void MainVellumWindow::waitForTextInputFocus(int remainingChecks,
                                             std::function<void(bool)> completion) {
    if (port_->hasKeyboardFocus()) {
        completion(true);
    } else if (remainingChecks < 1) {
        // Not reached: the window must not keep the right to take the focus.
        port_->endTextInput();
        completion(false);
    } else {
        scheduleFocusCheck(remainingChecks, std::move(completion));
    }
}

toolkit::Map MainVellumWindow::windowState() const {
    // Reports whether clicks at the pointer's present place pass through, not just whether a shape
    // is set. An unknown pointer position counts as passing through.
    const bool shapeCutsPointer = [this] {
        if (!appliedShape_) {
            return false;
        }
        const auto pointer = port_->pointerLocation();
        return !(pointer && isInteractiveScreenPoint(*pointer));
    }();
    return {
        {"visible", isVisible()},
        {"borderless", originalStyleMask_.has_value()},
        {"transparent", !opaque_},
        {"alwaysOnTop", level_ == kOverlayLevel},
        {"clickThrough", clickThroughEnabled_},
        {"joinsAllSpaces", (collectionBehavior_ & kJoinsAllSpaces) != 0},
        {"fullScreenAuxiliary", (collectionBehavior_ & kFullScreenAuxiliary) != 0},
        {"nonOpaque", !opaque_},
        {"clearBackground", backgroundAlpha_ <= 0.001},
        // Per-pixel alpha reaches the screen only through a compositing manager.
        {"layerBacked", port_->compositingManagerRunning()},
        {"mousePassthroughActive", shapeCutsPointer},
        {"level", level_},
        {"styleMask", static_cast<std::int64_t>(styleMask_)},
    };
}

toolkit::Map MainVellumWindow::nativeInkState() const {
    return nativeInkRenderTarget_.state(windowState(),
                                        static_cast<std::int64_t>(interactiveRegions_.size()));
}

void MainVellumWindow::sendSystemEvent(const char* type) const {
    if (systemEventSink_) {
        systemEventSink_->success(toolkit::Map{{"type", type}});
    }
}

// The monitor belongs to the window and stops before it goes, so its hooks may hold the window
// itself.
MacOSNativeInputMonitor::Window MainVellumWindow::nativeInputWindow() {
    return {
        .inputPermissionRequired =
            [this] {
                return CapabilitySnapshots::nativeInputCapability(
                           capabilities_.permissionSnapshot()) == capability::kPermissionRequired;
            },
        .boardLogicalPoint = [this](double x, double y) { return boardLogicalPoint(x, y); },
        .receivesPointAt = [this](double x, double y) { return receivesPointAt(x, y); },
        .send =
            [this](const toolkit::Map& event) {
                if (systemEventSink_) {
                    systemEventSink_->success(event);
                }
            },
    };
}

// Takes device pixels of the screen and gives logical pixels from the window's corner. Points
// outside the window are not cut off: they come out negative or beyond its size, so strokes can be
// followed there.
BoardLogicalPoint MainVellumWindow::boardLogicalPoint(double screenX, double screenY) const {
    const Point point =
        ScreenCoordinates::fromDevicePixels(screens_->screens(), {screenX, screenY});
    const PixelRect frame = port_->frame();
    return {point.x - frame.x, point.y - frame.y};
}

bool MainVellumWindow::receivesPointAt(double screenX, double screenY) const {
    const BoardLogicalPoint local = boardLogicalPoint(screenX, screenY);
    const PixelRect frame = port_->frame();
    if (!isVisible() ||
        !(local.x >= 0 && local.y >= 0 && local.x < frame.width && local.y < frame.height)) {
        return false;
    }
    // Goes by what the port was last given and not by pointer mode: with no shape applied, as
    // after a focus request, the whole window takes the click.
    return !appliedShape_ || currentShape().containsLocalPoint(local.x, local.y);
}

void MainVellumWindow::applicationDidResignActive() {
    // At once: a key-up of the hold that the window system reports next must reach the App after
    // "app:deactivated", or the App would take the hold's end for a release and keep the stroke.
    if (std::exchange(resignActiveHandledThisTurn_, true)) {
        return;
    }
    std::weak_ptr<MainVellumWindow> weak = weak_from_this();
    // The mark is cleared on a later turn, so further notices in this one return above and the App
    // gets a single "app:deactivated".
    executor_->post([weak] {
        if (auto self = weak.lock()) {
            self->resignActiveHandledThisTurn_ = false;
        }
    });
    handleResignActive();
}

void MainVellumWindow::runOncePerTurn(bool MainVellumWindow::*pending,
                                      void (MainVellumWindow::*handler)()) {
    if (std::exchange(this->*pending, true)) {
        return;
    }
    std::weak_ptr<MainVellumWindow> weak = weak_from_this();
    executor_->post([weak, pending, handler] {
        // The mark is cleared before the handler runs, so a request made from within it gets a run
        // of its own instead of being lost.
        if (auto self = weak.lock()) {
            (*self).*pending = false;
            ((*self).*handler)();
        }
    });
}

void MainVellumWindow::handleResignActive() {
    sendSystemEvent("app:deactivated");
    // Whatever took the focus may have been raised over the overlay: put it back on top once
    // the window system has settled.
    std::weak_ptr<MainVellumWindow> weak = weak_from_this();
    executor_->post([weak] {
        if (auto self = weak.lock()) {
            self->keepInFront();
        }
    });
    // Follows the event above, so the App learns of the deactivation before anything the release
    // of the hold brings.
    hotkeys_->releaseHoldIfNeeded();
}

void MainVellumWindow::screenParametersChanged() {
    runOncePerTurn(&MainVellumWindow::screenChangePending_,
                   &MainVellumWindow::handleScreenParametersChanged);
}

void MainVellumWindow::handleScreenParametersChanged() {
    sendSystemEvent("screen:changed");
    // A screen change can bring a new pixel ratio, which makes currentShape() cut again and the
    // result go to the port.
    refreshPassThrough();
    hotkeys_->releaseHoldIfNeeded();
}

void MainVellumWindow::pointerMovedOverWindow() {
    // Restores the cut shape after a focus request lifted it and picks up a changed pixel ratio.
    // While nothing has changed, the comparison in refreshPassThrough() spares the port a call on
    // every movement.
    refreshPassThrough();
}

}  // namespace corvane::host
