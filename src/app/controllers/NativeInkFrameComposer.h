#pragma once

#include <cstdint>
#include <functional>

#include "app/controllers/NativeInkFrame.h"
#include "board/BoardSession.h"
#include "time/Instant.h"

namespace corvane {

// Numbers the native ink frames and splits a session into the items the native layer draws
// and those the in-app surface draws.
class NativeInkFrameComposer {
  public:
    // Whether the native layer can draw an item.
    using CanRoute = std::function<bool(const BoardItemPtr&)>;

    // A session parted in two, each in the session's order; a part that holds every item is the
    // session object itself.
    struct Split {
        BoardSessionPtr native;  // what the native layer draws
        BoardSessionPtr vellum;  // what the in-app surface draws
    };

    struct Inputs {
        Instant now{};
        BoardItemPtr currentItem;  // the item being drawn, or null
        double width = 0;
        double height = 0;
        Duration laserTrailLifetime{0};
        Duration fadingInkLifetime{0};
        BoardSessionPtr nativeSession;  // the native part of the board's split
    };

    // The next frame: the next sequence, the native part of the session, an empty laser trail.
    NativeInkFrame compose(const Inputs& inputs);

    // Asks `canRoute` once about each item; splitting is a view for painting, not an edit, so
    // neither part has an undo step of its own.
    static Split split(const BoardSessionPtr& session, const CanRoute& canRoute);

    std::int64_t sequence() const { return sequence_; }

  private:
    std::int64_t sequence_ = 0;
};

}  // namespace corvane
