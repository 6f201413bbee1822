/*
 * Compares each answer with the previous one; only a first false or a turn from true to false
 * speaks.
 */
#include "host/window/CompositingNotice.h"

namespace corvane::host {

void CompositingNotice::observe(bool running) {
    const std::optional<bool> before = running_;
    running_ = running;
    if (running) {
        return;
    }
    if (!before) {
        say_(kMissingAtStart);
    } else if (*before) {
        say_(kWentAway);
    }
}

}  // namespace corvane::host
