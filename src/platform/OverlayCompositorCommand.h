#pragma once

#include <stdexcept>

#include "toolkit/messaging/Value.h"

namespace corvane {

// One drawing command of a compositor frame.
class OverlayCompositorCommand {
  public:
    virtual ~OverlayCompositorCommand() = default;
};

// A command that can cross the channel to the host's ink layer.
class OverlayCompositorSerializableCommand : public OverlayCompositorCommand {
  public:
    // The command's channel map; may throw std::invalid_argument or UnsupportedCommandError
    // when the command holds something the host cannot take.
    virtual toolkit::Map toJsonMap() const = 0;
};

// A command's map writer met something the channel format has no form for.
class UnsupportedCommandError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

}  // namespace corvane
