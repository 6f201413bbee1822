#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/channel/CapabilitySnapshots.h"
#include "host/ink/NativeInkRenderTargetOwner.h"
#include "host/keys/KeyChannelController.h"
#include "host/keys/MacOSHotkeyService.h"
#include "host/recording/NativeRecordingMethods.h"
#include "host/window/DisplayService.h"
#include "host/window/HostGeometry.h"
#include "host/window/InputShape.h"
#include "host/window/MacOSNativeInputMonitor.h"
#include "host/window/OverlayWindowPort.h"
#include "host/window/PermissionProbe.h"
#include "host/window/PointerCapture.h"
#include "host/window/ScreenSource.h"
#include "host/window/WindowInteractiveRegion.h"
#include "toolkit/async/Executor.h"
#include "toolkit/async/Timer.h"
#include "toolkit/messaging/BinaryMessenger.h"
#include "toolkit/messaging/EventChannel.h"
#include "toolkit/messaging/MethodChannel.h"

namespace corvane::host {

class NativeMethodDispatcher;

// The overlay panel: the host's only window, borderless and transparent over the desktop, above
// ordinary windows on every desktop, hosting the App's view. It owns the host's services, answers
// the App's channels and keeps pointer mode (clicks outside the interactive regions reach the
// windows below). It starts hidden; the App shows it. Main thread only.
//
// Every callback it hands out (channel handlers, event-stream actions, timers, delayed focus
// checks) holds it weakly and does nothing once it is gone.
class MainVellumWindow : public std::enable_shared_from_this<MainVellumWindow>,
                         private OverlayWindowPort::Observer {
  public:
    // The level of an overlay above ordinary windows, and of an ordinary window.
    static constexpr int kOverlayLevel = 1000;
    static constexpr int kNormalLevel = 0;

    // Style mask bits the window state reports.
    static constexpr std::uint64_t kTitled = 1;
    static constexpr std::uint64_t kClosable = 2;
    static constexpr std::uint64_t kMiniaturizable = 4;
    static constexpr std::uint64_t kResizable = 8;
    static constexpr std::uint64_t kFullSizeContentView = 32768;
    static constexpr std::uint64_t kPanelStyleMask =
        kTitled | kClosable | kMiniaturizable | kResizable;

    // Desktop behaviour bits the window state reports.
    static constexpr std::uint64_t kJoinsAllSpaces = 1;
    static constexpr std::uint64_t kStationary = 16;
    static constexpr std::uint64_t kIgnoresCycle = 64;
    static constexpr std::uint64_t kFullScreenPrimary = 128;
    static constexpr std::uint64_t kFullScreenAuxiliary = 256;
    static constexpr std::uint64_t kFullScreenNone = 512;

    // The ports and services the window is built on; all must outlive it. `contentView` (the
    // view the native ink layer lies over) may be null.
    struct Dependencies {
        OverlayWindowPort* port = nullptr;
        const ScreenSource* screens = nullptr;
        PermissionProbe* permissions = nullptr;
        MacOSHotkeyService* hotkeys = nullptr;
        PointerCapture* pointers = nullptr;
        NativeInkViewParent* contentView = nullptr;
        // Null: nothing can be recorded.
        RecordingBackend* recording = nullptr;
        toolkit::Executor* executor = nullptr;
        bool nativeInputEnabled = false;
        // Stamps the pen samples.
        Clock wallClock = systemClock();
    };

    static std::shared_ptr<MainVellumWindow> create(const Dependencies& dependencies);
    // Stops every service of the window, in order.
    ~MainVellumWindow() override;
    MainVellumWindow(const MainVellumWindow&) = delete;
    MainVellumWindow& operator=(const MainVellumWindow&) = delete;

    // Turns the panel into the hidden overlay, registers the four channels on `messenger` and
    // starts observing the session. Run it once, before the App starts: a call that arrives
    // before its channel has a handler is lost to the App for the whole run.
    void awake(toolkit::BinaryMessenger& messenger);

    // Window operations.
    void setBorderless(bool enabled);
    void setTransparent(bool enabled);
    void applySpaceBehavior();
    void setLevel(int level);
    int level() const { return level_; }
    bool isVisible() const;
    void orderFrontRegardless();
    void orderOut();
    // Places the window at `bounds` in the channel's coordinates (width and height at least 1,
    // then kept within the window system's 16-bit coordinates), then refreshes pass-through.
    void setFrameFromChannel(const Rect& bounds);

    // Pointer mode: outside the interactive regions clicks reach the windows below.
    void setPointerMode(bool enabled);
    void setInteractiveRegions(std::vector<WindowInteractiveRegion> regions);
    std::size_t interactiveRegionCount() const { return interactiveRegions_.size(); }
    // Whether a point in global logical pixels falls on the window and on an interactive
    // region's pixels: half-open from the window's top-left corner.
    bool isInteractiveScreenPoint(Point point) const;
    // Brings the input shape in line with pointer mode and the regions.
    void refreshPassThrough();

    // Asks for keyboard focus; `completion` gets whether it came (at once, or after at most 25
    // checks 10 ms apart), exactly once, false when the window goes meanwhile.
    void requestTextInputFocus(std::function<void(bool focused)> completion);

    // The 13 entries the App reads, in order.
    toolkit::Map windowState() const;
    // The native ink layer's state map, with the window state nested.
    toolkit::Map nativeInkState() const;

    NativeInkRenderTargetOwner& nativeInkRenderTarget() { return nativeInkRenderTarget_; }
    NativeInkViewParent* contentView() const { return contentView_; }
    const DisplayService& displayService() const { return displayService_; }
    const CapabilitySnapshots& capabilities() const { return capabilities_; }
    PermissionProbe& permissions() const { return *permissions_; }
    MacOSHotkeyService& hotkeys() const { return *hotkeys_; }
    NativeRecordingMethods& recording() const { return *recording_; }

  private:
    explicit MainVellumWindow(const Dependencies& dependencies);

    void registerChannels(toolkit::BinaryMessenger& messenger);
    void configureKeyEventChannel(toolkit::BinaryMessenger& messenger);
    // An event channel's handler whose two actions reach the window weakly.
    toolkit::StreamHandler streamHandler(void (MainVellumWindow::*listen)(toolkit::EventSink),
                                         void (MainVellumWindow::*cancel)());
    void listenToSystemEvents(toolkit::EventSink sink);
    void cancelSystemEvents();
    void listenToRecordingEvents(toolkit::EventSink sink);
    void cancelRecordingEvents();
    void sendSystemEvent(const char* type) const;
    MacOSNativeInputMonitor::Window nativeInputWindow();
    BoardLogicalPoint boardLogicalPoint(double screenX, double screenY) const;
    bool receivesPointAt(double screenX, double screenY) const;

    // OverlayWindowPort::Observer: each notice runs once per turn of the loop however often it
    // comes; a deactivation is handled at once, a screen change on the next turn.
    void applicationDidResignActive() override;
    void screenParametersChanged() override;
    void pointerMovedOverWindow() override;
    void handleResignActive();
    void handleScreenParametersChanged();
    // Runs `handler` once on the next turn of the loop however often it is asked meanwhile;
    // `pending` marks a run that is asked for.
    void runOncePerTurn(bool MainVellumWindow::*pending, void (MainVellumWindow::*handler)());

    void startOverlayZOrderMonitor();
    void keepInFront();
    void takeAllPointerInput();
    const InputShape& currentShape() const;
    void waitForTextInputFocus(int remainingChecks, std::function<void(bool)> completion);
    void scheduleFocusCheck(int remainingChecks, std::function<void(bool)> completion);

    OverlayWindowPort* port_;
    const ScreenSource* screens_;
    PermissionProbe* permissions_;
    MacOSHotkeyService* hotkeys_;
    NativeInkViewParent* contentView_;
    toolkit::Executor* executor_;

    DisplayService displayService_;
    CapabilitySnapshots capabilities_;
    std::optional<toolkit::MethodChannel> keyEventControl_;
    std::shared_ptr<KeyChannelController> keyChannelController_;
    std::optional<toolkit::EventSink> systemEventSink_;
    std::shared_ptr<NativeRecordingMethods> recording_;
    std::unique_ptr<NativeMethodDispatcher> dispatcher_;
    MacOSNativeInputMonitor nativeInputMonitor_;

    std::optional<std::uint64_t> originalStyleMask_;
    std::uint64_t styleMask_ = kPanelStyleMask;
    std::uint64_t collectionBehavior_ = 0;
    bool opaque_ = true;
    double backgroundAlpha_ = 1.0;
    int level_ = kNormalLevel;

    bool clickThroughEnabled_ = false;
    std::vector<WindowInteractiveRegion> interactiveRegions_;
    mutable std::optional<InputShape> shape_;  // for the current regions and pixel ratio
    std::optional<InputShape> appliedShape_;   // what the window system has; none: all input
    toolkit::PeriodicTimer zOrderTimer_;

    // Repeated notices of one deactivation come within one turn of the loop.
    bool resignActiveHandledThisTurn_ = false;
    bool screenChangePending_ = false;

    NativeInkRenderTargetOwner nativeInkRenderTarget_;
};

}  // namespace corvane::host
