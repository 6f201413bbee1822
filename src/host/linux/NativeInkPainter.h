#pragma once

#include <vector>

#include "host/ink/NativeProcessedInkSubmission.h"

class QPainter;

namespace corvane::host {

// Draws parsed native ink with a QPainter in board logical pixels (y down): all tile frames
// first, then all stroke frames, each kind in the order given. The painter's target must be the
// ink layer's own image: erase masks clear pixels to transparent, and on a shared surface they
// would clear whatever lies below the ink as well.
class NativeInkPainter {
  public:
    static void paint(QPainter& painter, const std::vector<NativeProcessedInkFrame>& frames,
                      const std::vector<NativeInkTileFrame>& tileFrames);
};

}  // namespace corvane::host
