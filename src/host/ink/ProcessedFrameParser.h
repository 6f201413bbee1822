#pragma once

#include <variant>

#include "host/ink/NativeInkRenderTargetError.h"
#include "host/ink/NativeProcessedInkSubmission.h"
#include "toolkit/messaging/Value.h"

namespace corvane::host {

// Reads the frame maps of a native ink submission. All or nothing: the checks run in a fixed
// order and the first that fails refuses the whole submission with its error; nothing parsed
// before it is kept. Each tile's pixels are copied once, here, into an aligned image, so that
// drawing only places them.
class ProcessedFrameParser {
  public:
    using Result = std::variant<NativeProcessedInkSubmission, NativeInkRenderTargetError>;

    // `commands`: the maps of the "commands" argument, in the order the App sent them.
    static Result parseSubmission(const toolkit::List& commands);
};

}  // namespace corvane::host
