#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointF>

#include "app/controllers/BoardAnnotationActions.h"
#include "app/controllers/BoardEffectsController.h"
#include "app/controllers/BoardToolInputController.h"
#include "app/controllers/DrawingDraftController.h"
#include "board/BoardSession.h"
#include "time/Instant.h"
#include "tools/ToolStyle.h"
#include "ui/BoardPointerEvent.h"

namespace corvane {

// What the cursor and effects layers show of the mouse: where it is over the board, whether it
// is over the board at all and whether a button is down.
struct CursorVisualSnapshot {
    std::optional<QPointF> position;
    bool inside = false;
    bool pressed = false;
    friend bool operator==(const CursorVisualSnapshot&, const CursorVisualSnapshot&) = default;
};

// The board's pointer gestures and the mouse cursor over it. One pointer draws at a time: the
// draft belongs to the pointer that went down last, and events of any other pointer leave it
// alone. While the hold key's start is pending, events wait and are replayed in order once the
// board annotates, or dropped if it does not.
class BoardPointerInput {
  public:
    // What it reads of the board page and what it asks of it.
    struct Page {
        std::function<const BoardSessionPtr&()> session;
        std::function<const std::shared_ptr<const ToolStyle>&()> toolStyle;
        // The hold key's start waits for the host: pointer events wait with it.
        std::function<bool()> holdPending;
        // Whether any presentation effect is on while the board is shown.
        std::function<bool()> showsPresentationEffects;
        // Commits a finished item to the board; answers whether it is fading ink.
        std::function<bool(const BoardItemPtr&)> commit;
        // A pointer-down starts a gesture: the preview of the last commit goes.
        std::function<void()> clearCommitPreview;
        std::function<void(const std::shared_ptr<const TextAnnotationItem>&)> beginTextEdit;
        // Something animates: the effects must tick.
        std::function<void()> animate;
        std::function<void()> requestRebuild;
        // A drawing event of `phase` ("down", "move", "up") the recording may measure.
        std::function<void(const char* phase)> drawn;
        // The cursor as the layers show it changed.
        std::function<void()> cursorChanged;
        std::function<Instant()> now;
        // False once the page is being torn down; late events change nothing then.
        std::function<bool()> alive;
    };

    // `draft`, `actions` and `effects` must outlive it.
    BoardPointerInput(DrawingDraftController& draft, BoardAnnotationActions& actions,
                      BoardEffectsController& effects, Page page);

    // `receivedAt` keeps the time an event first arrived when it is replayed after a hold start.
    void down(const BoardPointerEvent& event, std::optional<Instant> receivedAt = std::nullopt);
    void move(const BoardPointerEvent& event, std::optional<Instant> receivedAt = std::nullopt);
    void up(const BoardPointerEvent& event);
    void cancel(const BoardPointerEvent& event);
    void hover(const BoardPointerEvent& event);
    void exit();

    // The board draws: shown, and not passing the pointer through.
    bool boardTakesInput() const;
    std::optional<std::int64_t> activePointer() const { return activePointer_; }
    const std::vector<std::function<void()>>& deferredEvents() const { return deferred_; }
    // The cursor as the layers last showed it.
    const CursorVisualSnapshot& cursorVisual() const { return cursorVisual_; }
    // The drawn cursor stands in for the system pointer only while the board draws and no
    // button is down.
    bool showsDrawingCursor() const;
    bool showsPlatformPointer() const;

    // Commits the item being drawn, keeping the gesture's pointer; answers whether it is fading
    // ink.
    bool commitDraft();
    // Forgets the gesture and the events waiting for a hold start.
    void dropGesture();
    void dropDeferredEvents() { deferred_.clear(); }
    // Takes the events that waited for a hold start, to replay them or let them go.
    std::vector<std::function<void()>> takeDeferredEvents();
    // The pointer left the board as far as the cursor layers are concerned.
    void markCursorOutside();
    // Brings the layers' cursor up to the tracked one.
    void publishCursorVisual();

  private:
    const BoardSession& session() const { return *page_.session(); }
    // Forgets the item being drawn and the pointer drawing it, without committing anything.
    void endGesture();
    void trackCursor(const BoardPointerEvent& event, std::optional<bool> pressed);
    bool registerClick(QPointF point, Instant time);

    DrawingDraftController& draft_;
    BoardEffectsController& effects_;
    BoardToolInputController toolInput_;
    Page page_;

    std::optional<std::int64_t> activePointer_;
    std::vector<std::function<void()>> deferred_;
    // The cursor as the input reports it, and as the cursor and effects layers last showed it.
    CursorVisualSnapshot cursorTracked_;
    CursorVisualSnapshot cursorVisual_;
};

}  // namespace corvane
