#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "app/controllers/BoardSessionController.h"
#include "board/BoardState.h"
#include "diagnostics/DiagnosticLogger.h"
#include "toolkit/async/Future.h"

namespace corvane {

// What the interaction coordinator tells the page after it changed the session or heard the
// host.
enum class BoardInteractionUpdate : std::uint8_t {
    pointerStarting,
    pointerEntered,
    pointerFinished,
    suspended,
    refreshNativeInk,
    visibilityChanged,
    temporaryAnnotationChanged,
};

// "BoardInteractionUpdate." followed by the update's name.
std::string_view boardInteractionUpdateText(BoardInteractionUpdate update);

// The host must pass clicks through in every state but one: visible, not in pointer mode, and
// with normal availability.
bool clickThroughRequired(const BoardState& state);

// Keeps the host window in step with the session's visibility and interaction mode: showing and
// hiding the board, click-through pointer mode, and temporary annotating while the hold key is
// held. Each interaction changes the session first, then asks the host; host answers may be
// overtaken by newer interactions, so each carries a generation and re-checks the session after
// every answer. An answer that no longer fits never applies its own outcome: the coordinator
// reconciles the host with whatever the session says now, retrying until nothing overtakes it.
// A refused host step is recorded as "native.failure" and rolls the session back to a safe
// state with availability suspended. After `dispose` nothing reaches the host, the page or the
// log, and late answers are dropped. UI thread only.
class BoardInteractionCoordinator {
  public:
    // Answers whether the host did it (true = show / click-through on).
    using HostSwitch = std::function<toolkit::Future<bool>(bool)>;
    // Reloads the displays when a reload is pending; answers whether they are ready.
    using ReadinessCheck = std::function<toolkit::Future<bool>()>;
    using UpdateHandler = std::function<void(BoardInteractionUpdate)>;

    struct Collaborators {
        std::shared_ptr<DiagnosticLogger> logger;
        // Must outlive the coordinator; read and changed only until `dispose`.
        BoardSessionController* sessionController = nullptr;
        HostSwitch setBoardVisible;
        HostSwitch setPointerModeEnabled;
        ReadinessCheck ensureDisplayReady;
        UpdateHandler onUpdate;
    };

    explicit BoardInteractionCoordinator(Collaborators collaborators);
    // Disposes.
    ~BoardInteractionCoordinator();
    BoardInteractionCoordinator(const BoardInteractionCoordinator&) = delete;
    BoardInteractionCoordinator& operator=(const BoardInteractionCoordinator&) = delete;

    // Shows a hidden board or hides a visible one.
    toolkit::Future<void> toggleVisibility();
    // Switches pointer mode; ignored while a toggle is in flight or while availability is
    // neither normal nor suspended. From suspended it first makes the displays ready, shows the
    // window and returns the board to normal.
    toolkit::Future<void> togglePointerMode();
    // Hold key down: ignored while a hold runs or starts, or unless availability is normal.
    toolkit::Future<void> startTemporaryAnnotating();
    // Hold key up, cancelled or interrupted; harmless without a hold.
    toolkit::Future<void> finishTemporaryAnnotating();
    // Tells the host once, at start-up, that the board starts visible.
    toolkit::Future<void> publishInitialVisible();
    // Shows the board when it is hidden.
    toolkit::Future<void> activateExistingWindow();

    // A hold start is waiting for the host: the page holds pointer events back meanwhile.
    bool temporaryAnnotationPending() const;
    // A pointer-mode toggle is in flight.
    bool pointerRequestPending() const;

    void dispose();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace corvane
