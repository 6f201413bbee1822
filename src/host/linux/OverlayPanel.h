#pragma once

#include <optional>

#include <QWidget>

namespace corvane::host {

// The overlay's top-level widget: a frameless tool window with an alpha channel, above ordinary
// windows and unmanaged by the window manager (the window port keeps it above), that takes no
// keyboard focus (the window port lifts that for typing), whose content view hosts the App's
// view. It is created with the flags the overlay wakes with, so that its native window is made
// once, with a 32-bit visual; later flag changes go through its QWindow, never
// QWidget::setWindowFlags (which hides the window).
class OverlayPanel : public QWidget {
  public:
    OverlayPanel();

    // The view the App builds its root view in.
    QWidget& contentView() { return *contentView_; }

    // Opaque: filled with the window colour; otherwise every pixel the App leaves is clear (black
    // on a server whose visuals have no alpha).
    void setOpaque(bool opaque);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Whether the window's pixels can be see-through: its visual has alpha.
    bool canBeClear();

    QWidget* contentView_;
    bool opaque_ = false;
    std::optional<bool> canBeClear_;
};

}  // namespace corvane::host
