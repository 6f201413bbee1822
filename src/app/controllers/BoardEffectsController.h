#pragma once

#include <memory>
#include <string>

#include "app/controllers/BoardSessionController.h"
#include "board/BoardItem.h"
#include "board/BoardPoint.h"
#include "board/LaserTrail.h"
#include "board/PresentationEffectState.h"
#include "time/Instant.h"

namespace corvane {

// What one effect tick looks at. Named fields, so that the two lifetimes cannot be swapped.
struct BoardEffectsTick {
    BoardItemPtr currentItem;  // the draft being drawn, or null
    Duration fadingInkLifetime;
    Duration laserTrailLifetime;
    Instant now;
};

// The short-lived visual state drawn over the board but never saved: the laser trail and the
// presentation effects with their click highlights. It also expires fading ink. Its values are
// immutable and replaced on change, and a tick that changes nothing keeps them, so views can
// compare them by identity. No timers of its own and no host calls: the page ticks it.
class BoardEffectsController {
  public:
    BoardEffectsController();

    const std::shared_ptr<const LaserTrail>& laserTrail() const { return laserTrail_; }
    const PresentationEffectStatePtr& effectState() const { return effectState_; }

    void setSettings(const PresentationEffectSettings& settings);
    // Points of one laser gesture share a trail id, so the painter can join them.
    void addLaserPoint(BoardPoint point, Instant time, std::string trailId);
    // A 650 ms highlight at the click, keeping the newest eight; false (and nothing stored)
    // while click highlights are switched off.
    bool registerClick(BoardPoint point, Instant time);

    // Prunes expired laser points and click highlights, removes expired fading ink from the
    // session without an undo snapshot, and tells whether another tick is needed: a laser point
    // left, a click highlight still active, a fading stroke being drawn, or unexpired fading ink
    // on the board.
    bool tick(const BoardEffectsTick& input, BoardSessionController& sessionController);

  private:
    std::shared_ptr<const LaserTrail> laserTrail_;
    PresentationEffectStatePtr effectState_;
};

}  // namespace corvane
