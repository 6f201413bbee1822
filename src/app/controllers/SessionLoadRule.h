#pragma once

#include "board/BoardSession.h"

namespace corvane {

// What a loaded session file changes on the board. The file brings the items, the background
// and the tool. Whether the board is shown, passes clicks through, is held or is suspended is
// the host's state as much as the board's, so it stays as it is: a fresh board's state here
// would draw while the host passes clicks on.
BoardSessionPtr sessionAfterLoad(const BoardSession& current, const BoardSession& loaded);

}  // namespace corvane
