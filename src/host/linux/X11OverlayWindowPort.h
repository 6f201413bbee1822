#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <optional>
#include <vector>

#include "host/window/OverlayWindowPort.h"

class QScreen;
class QWidget;

namespace corvane::host {

class OverlayPanel;

// The overlay panel on X11: the panel widget through Qt, and what Qt does not offer through the
// toolkit's own X connection: the input shape (XShape), the desktop properties (_NET_WM_DESKTOP,
// sticky, skip task bar and pager), the stacking above other windows and the compositing-manager
// check.
//
// Kept above other windows, the window is one the window manager does not manage (override-
// redirect): a window manager stacks a focused full-screen window above every window it keeps
// above, so a managed overlay would go under a slideshow. An unmanaged window is on every desktop
// and in no task bar by nature, and nobody stacks it but its owner: the port puts it back above
// the managed windows whenever one of them comes above it, seen through the root window's
// structure notices, but never above other applications' unmanaged windows (menus, tooltips) and
// always below the program's own.
//
// Qt makes a new native window when the "stays on top" flag changed before the next show; the
// port then puts its own properties and the input shape on the new window.
//
// The window tells the window manager that it takes no keyboard input (WM_HINTS input false), so
// neither the manager nor Qt gives it the focus on a click; that is lifted only while the App's
// text entries are typed into. The port watches the focus on the X connection itself: Qt reports a
// lost focus only some 400 ms later, after the keys typed meanwhile.
class X11OverlayWindowPort final : public QObject,
                                   public QAbstractNativeEventFilter,
                                   public OverlayWindowPort {
  public:
    explicit X11OverlayWindowPort(OverlayPanel& panel);
    ~X11OverlayWindowPort() override;

    void setObserver(Observer* observer) override;
    bool isVisible() const override;
    void orderFrontRegardless() override;
    void orderOut() override;
    void setKeptAbove(bool above) override;
    void setDecorated(bool decorated) override;
    void setOpaque(bool opaque) override;
    void joinAllDesktops() override;
    PixelRect frame() const override;
    void setFrame(const PixelRect& frame) override;
    double devicePixelRatio() const override;
    std::optional<Point> pointerLocation() const override;
    void setInputShape(const std::optional<std::vector<PixelRect>>& shape) override;
    bool compositingManagerRunning() const override;
    void activateForTextInput() override;
    void endTextInput() override;
    bool hasKeyboardFocus() const override;
    void focusContentView() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void setFlags(Qt::WindowFlags flags, bool on);
    bool unmanaged() const;
    void adoptNativeWindow();
    void watchTopLevelWindows(bool watch);
    void scheduleStackingCheck();
    void keepAboveOtherWindows();
    void applyInputShape();
    void applyDesktopProperties();
    void watchScreen(QScreen* screen);
    void notifyScreensChanged();
    void focusLeftWindow();
    void focusWidgetChanged(QWidget* now);
    bool isTextEntry(const QWidget* widget) const;

    OverlayPanel* panel_;
    Observer* observer_ = nullptr;
    unsigned long nativeWindow_ = 0;
    unsigned long rootWindow_ = 0;
    std::optional<std::vector<PixelRect>> inputShape_;
    bool joinsAllDesktops_ = false;
    // The desktop properties are on the window as it is mapped now.
    bool desktopPropertiesCurrent_ = false;
    bool wasActive_ = false;

    // Typing into the App: the window may take the focus meanwhile.
    struct TextInput {
        // Gets the focus back when the typing ends; 0: none.
        unsigned long previousFocus = 0;
        // A text entry of the App has had the focus.
        bool engaged = false;
    };
    std::optional<TextInput> textInput_;
    // A grant that no text entry takes up is withdrawn.
    QTimer engagementDeadline_;

    // One look at the stacking for a burst of notices, and a bounded rate of restacking should
    // another program keep raising a managed window over the overlay.
    QTimer stackingCheck_;
    QElapsedTimer sinceRestack_;
};

}  // namespace corvane::host
