#pragma once

#include <memory>
#include <vector>

#include "platform/OverlayCompositorCommand.h"
#include "toolkit/messaging/Value.h"

namespace corvane {

using OverlayCompositorCommandList = std::vector<std::shared_ptr<const OverlayCompositorCommand>>;

// Turns frame commands into the maps that cross the channel.
class OverlayCompositorCommandBridge {
  public:
    // One map per command, in order; the first command that cannot be written stops it (the
    // command's own error, or std::invalid_argument for a command that is not serialisable).
    static toolkit::List serialize(const OverlayCompositorCommandList& commands);
    static toolkit::Map serializeOne(const OverlayCompositorCommand& command);
};

}  // namespace corvane
