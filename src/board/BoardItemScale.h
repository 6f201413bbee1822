#pragma once

#include "board/BoardItem.h"

namespace corvane {

// A new item of the same kind with positions and sizes multiplied by `factor`: sample positions,
// shape points, the text anchor and font size, the marker centre and radius, and the style
// thickness (through a new style). Id, creation time, tool, opacity, texts, numbers and every
// other sample field are kept. The factor is not checked; `BoardSession::rescaleCoordinates` is.
BoardItemPtr scaleBoardItem(const BoardItem& item, double factor);

}  // namespace corvane
