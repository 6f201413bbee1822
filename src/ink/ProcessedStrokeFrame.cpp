#include "ink/ProcessedStrokeFrame.h"

namespace corvane {

std::string_view inkEngineAlphaFormatName(InkEngineAlphaFormat format) {
    return format == InkEngineAlphaFormat::premultipliedNative ? "premultipliedNative"
                                                               : "straightSrgb";
}

std::string_view processedStrokeFrameOwnershipName(ProcessedStrokeFrameOwnership ownership) {
    return ownership == ProcessedStrokeFrameOwnership::loomCurrentInputNativeFrameCache
               ? "loomCurrentInputNativeFrameCache"
               : "loomSessionNativeFrameCache";
}

}  // namespace corvane
