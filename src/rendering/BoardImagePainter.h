#pragma once

#include "rendering/BoardRenderFrame.h"
#include "rendering/CustomPainterBoardRenderer.h"

class QImage;

namespace corvane {

// Paints a render frame onto an image, faster than through one canvas, on this thread and the
// threads of Qt's global pool that are free at that moment. Each command's strokes and shapes are
// worked out once in device pixels (`RecordingRasterCanvas`), then the image is covered in bands
// of rows at the same time, each band replaying the recordings cut to its rows; what cannot be
// recorded (text, blurred glows) is painted through a canvas over the band, if its painted
// bounds reach it. Recorded shapes give exactly the pixels of one canvas over the whole image,
// and the bands are fixed by the image's height alone, so the pixels do not depend on how many
// threads helped. Returns when every band is painted.
//
// The image must be in premultiplied ARGB32 and not be painted by anything else meanwhile; the
// frame's logical coordinates are scaled by `scale` (the image is the frame's size times it).
class BoardImagePainter {
  public:
    // Rows per band: small enough that a frame has many more bands than the pool has threads, so
    // no thread is left with the last big band.
    static constexpr int kBandRows = 32;

    static void paint(QImage& image, double scale, const BoardRenderFrame& frame,
                      const CustomPainterBoardRenderer& renderer = {});
};

}  // namespace corvane
