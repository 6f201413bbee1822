#pragma once

#include <QMetaObject>
#include <QObject>
#include <optional>
#include <vector>

#include "host/OverlayWindowPort.h"

class QScreen;

namespace corvane::host {

class OverlayPanel;

// The overlay panel on X11: the panel widget through Qt, and what Qt does not offer through the
// toolkit's own X connection: the input shape (XShape), the desktop properties (_NET_WM_DESKTOP,
// sticky, skip task bar and pager) and the compositing-manager check.
//
// Qt makes a new native window when the "stays on top" flag changed before the next show; the
// port then puts its own properties and the input shape on the new window.
class X11OverlayWindowPort final : public QObject, public OverlayWindowPort {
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
    void activate() override;
    bool hasKeyboardFocus() const override;
    void focusContentView() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setFlag(Qt::WindowType flag, bool on);
    void adoptNativeWindow();
    void applyInputShape();
    void applyDesktopProperties();
    void watchScreen(QScreen* screen);
    void notifyScreensChanged();

    OverlayPanel* panel_;
    Observer* observer_ = nullptr;
    unsigned long nativeWindow_ = 0;
    std::optional<std::vector<PixelRect>> inputShape_;
    bool joinsAllDesktops_ = false;
    // The desktop properties are on the window as it is mapped now.
    bool desktopPropertiesCurrent_ = false;
    bool wasActive_ = false;
};

}  // namespace corvane::host
