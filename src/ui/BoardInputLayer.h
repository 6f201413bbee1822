#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QWidget>

#include "ui/BoardPointerEvent.h"

class QTabletEvent;
class QTouchEvent;

namespace corvane {

class BoardSurface;

// What the board layer reports to the page.
struct BoardInputHandlers {
    std::function<void(const BoardPointerEvent&)> down;
    std::function<void(const BoardPointerEvent&)> move;
    std::function<void(const BoardPointerEvent&)> up;
    std::function<void(const BoardPointerEvent&)> cancel;
    // The mouse entered the board or moves over it without a button down.
    std::function<void(const BoardPointerEvent&)> hover;
    // The mouse left the board.
    std::function<void()> exit;
};

// The board's bottom layer: it holds the board surface and turns the mouse, pen and touch events
// that land on the board into pointer downs, moves, ups and cancels. Pen events are taken whole,
// so the platform does not also send them again as mouse events; touch contacts likewise. The
// system pointer over it is the one the page asks for (hidden while the board draws its own).
class BoardInputLayer final : public QWidget {
  public:
    static constexpr const char* kObjectName = "board-input-layer";

    explicit BoardInputLayer(BoardInputHandlers handlers, QWidget* parent = nullptr);

    BoardSurface& surface() { return *surface_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void handleTouch(QTouchEvent& event);
    // Ends every press still held as a cancel (the layer went away or the platform gave up).
    void cancelHeldPointers();

    BoardInputHandlers handlers_;
    BoardSurface* surface_;
    // Pointers pressed on the layer and not yet released, with where they were last.
    std::map<std::int64_t, BoardPointerEvent> held_;
};

}  // namespace corvane
