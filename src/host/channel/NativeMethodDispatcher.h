#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "host/ink/NativeInkRenderTargetError.h"
#include "toolkit/messaging/MethodChannel.h"

namespace corvane::host {

class ChannelArguments;
class MainVellumWindow;

// Answers every call the App makes on the native method channel: reads its arguments leniently
// (anything missing or of the wrong kind reads as the method's default), does the work, and
// answers exactly once with the reply envelope. A method name that matches no row exactly is
// answered "not implemented". Every reply is sent before the next call is handled, except
// "requestTextInputFocus", which waits for the window system.
class NativeMethodDispatcher {
  public:
    explicit NativeMethodDispatcher(MainVellumWindow& window) : window_(&window) {}

    void handle(const toolkit::MethodCall& call, toolkit::PendingReply reply);

  private:
    // One row of the table: what the method does and what it answers. A row answers through
    // `reply` itself, at once or later.
    using Row = void (NativeMethodDispatcher::*)(const ChannelArguments& arguments,
                                                 std::string_view method,
                                                 const toolkit::PendingReply& reply);
    struct Entry {
        std::string_view method;
        Row row;
    };
    static const Entry kTable[];

    void configureOverlay(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void showOverlay(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void hideOverlay(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void setBorderless(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void setAlwaysOnTop(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void setTransparent(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void setClickThrough(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void setInteractiveRegions(const ChannelArguments&, std::string_view,
                               const toolkit::PendingReply&);
    void requestTextInputFocus(const ChannelArguments&, std::string_view,
                               const toolkit::PendingReply&);
    void setOverlayBounds(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void currentWindowState(const ChannelArguments&, std::string_view,
                            const toolkit::PendingReply&);
    void initializeNativeInk(const ChannelArguments&, std::string_view,
                             const toolkit::PendingReply&);
    void resizeNativeInk(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void setNativeInkVisible(const ChannelArguments&, std::string_view,
                             const toolkit::PendingReply&);
    void submitNativeInkFrame(const ChannelArguments&, std::string_view,
                              const toolkit::PendingReply&);
    void submitNativeInkCommands(const ChannelArguments&, std::string_view,
                                 const toolkit::PendingReply&);
    void clearNativeInk(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void disposeNativeInk(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void currentNativeInkState(const ChannelArguments&, std::string_view,
                               const toolkit::PendingReply&);
    void startGlobalHotkeyMonitor(const ChannelArguments&, std::string_view,
                                  const toolkit::PendingReply&);
    void registerGlobalHotkey(const ChannelArguments&, std::string_view,
                              const toolkit::PendingReply&);
    void unregisterGlobalHotkey(const ChannelArguments&, std::string_view,
                                const toolkit::PendingReply&);
    void stopGlobalHotkeyMonitor(const ChannelArguments&, std::string_view,
                                 const toolkit::PendingReply&);
    void startEventTapCandidate(const ChannelArguments&, std::string_view,
                                const toolkit::PendingReply&);
    void stopEventTapCandidate(const ChannelArguments&, std::string_view,
                               const toolkit::PendingReply&);
    void getCapabilities(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);
    void getPermissionSnapshot(const ChannelArguments&, std::string_view,
                               const toolkit::PendingReply&);
    void requestAccessibilityPermission(const ChannelArguments&, std::string_view,
                                        const toolkit::PendingReply&);
    void getDisplayTopology(const ChannelArguments&, std::string_view,
                            const toolkit::PendingReply&);
    void getVirtualDesktopBounds(const ChannelArguments&, std::string_view,
                                 const toolkit::PendingReply&);
    // The screen recording methods, answered by the window's recording side.
    void recording(const ChannelArguments&, std::string_view, const toolkit::PendingReply&);

    void answerWindowState(const toolkit::PendingReply& reply) const;
    void answerNativeInkState(const toolkit::PendingReply& reply) const;
    void bringForwardWhenOnTop(bool onTop) const;
    // Answers the ink state when `submit` draws, else the refusal (an exception reads as a
    // frame that could not be read, with `unreadableMessage`).
    void submitNativeInk(std::string_view method, const toolkit::PendingReply& reply,
                         const char* unreadableMessage,
                         const std::function<std::optional<NativeInkRenderTargetError>()>& submit);

    MainVellumWindow* window_;
};

}  // namespace corvane::host
