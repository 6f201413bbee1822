/*
 * Folds the reported flags into two readiness answers, the visible one built on the painting one,
 * so a hidden layer can still be ready to paint.
 */
#include "platform/OverlayCompositorState.h"

namespace corvane {

bool OverlayCompositorState::nativeInkPaintingReady() const {
    return capabilities.supportsPerPixelAlpha && capabilities.supportsPremultipliedAlpha &&
           surfaceInitialized && transparentClearSucceeded && commandDrawingSucceeded &&
           presentCommitSucceeded;
}

bool OverlayCompositorState::nativeInkVisiblePaintingReady() const {
    return nativeInkPaintingReady() && visible && hostWindowVisible;
}

}  // namespace corvane
