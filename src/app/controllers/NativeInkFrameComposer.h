#pragma once

#include <cstdint>
#include <functional>

#include "app/NativeInkFrame.h"
#include "board/BoardSession.h"
#include "time/Instant.h"

namespace corvane {

// Numbers the native ink frames and splits a session into the items the native layer draws
// and those the in-app surface draws.
class NativeInkFrameComposer {
  public:
    // Whether the native layer can draw an item.
    using CanRoute = std::function<bool(const BoardItemPtr&)>;

    struct Inputs {
        CanRoute canRoute;
        Instant now{};
        BoardItemPtr currentItem;  // the item being drawn, or null
        double width = 0;
        double height = 0;
        Duration laserTrailLifetime{0};
        Duration fadingInkLifetime{0};
        BoardSessionPtr session;
    };

    // The next frame: the next sequence, the native part of the session, an empty laser trail.
    NativeInkFrame compose(const Inputs& inputs);

    // The same session object when every item can be routed.
    static BoardSessionPtr nativeSession(const BoardSessionPtr& session, const CanRoute& canRoute);
    static BoardSessionPtr vellumSession(const BoardSessionPtr& session, const CanRoute& canRoute);

    std::int64_t sequence() const { return sequence_; }

  private:
    std::int64_t sequence_ = 0;
};

}  // namespace corvane
