#pragma once

#include "rendering/BoardRenderFrame.h"
#include "rendering/CustomPainterBoardRenderer.h"

class QImage;

namespace corvane {

// Paints a render frame onto an image, faster than through one canvas: the image is cut into
// bands of rows that are painted at the same time, on threads of Qt's global pool that are idle
// at that moment (the calling thread paints the rest), and each band paints only the commands
// whose painted bounds reach it. The bands are fixed by the image's height alone, so the pixels
// do not depend on how many threads helped. Returns when every band is painted.
//
// The image must be in premultiplied ARGB32 and not be painted by anything else meanwhile; the
// frame's logical coordinates are scaled by `scale` (the image is the frame's size times it).
class BoardImagePainter {
  public:
    // Rows per band: a multiple of the rasterizer's strips, and small enough that a frame has
    // many more bands than the pool has threads, so no thread is left with the last big band.
    static constexpr int kBandRows = 64;

    static void paint(QImage& image, double scale, const BoardRenderFrame& frame,
                      const CustomPainterBoardRenderer& renderer = {});
};

}  // namespace corvane
