/*
 * Maps a frame's cache ownership to its name; any value but the current-input one gives the
 * session name.
 */
#include "ink/ProcessedStrokeFrame.h"

namespace corvane {

std::string_view processedStrokeFrameOwnershipName(ProcessedStrokeFrameOwnership ownership) {
    return ownership == ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache
               ? "loomCurrentInputNativeFrameCache"
               : "loomSessionNativeFrameCache";
}

}  // namespace corvane
