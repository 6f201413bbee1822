#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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
    // Rows per band: one strip of the rasterizer (narrower bands go through each shape's edges
    // more often), and few enough that a frame has about twice as many bands as the pool has
    // threads, so no thread is left with the last big band.
    static constexpr int kBandRows = 64;
    // Commands recorded and painted in one pass: enough to keep every thread busy, few enough
    // that their recorded shapes stay within tens of megabytes.
    static constexpr std::size_t kStepsPerPass = 256;

    // What the image shows under the frame: what it held before, or transparent pixels (each band
    // clears its own rows first, so clearing costs no pass of its own over the whole image).
    enum class Underlay : std::uint8_t { kept, transparent };

    static void paint(QImage& image, double scale, const BoardRenderFrame& frame,
                      Underlay underlay = Underlay::kept,
                      const CustomPainterBoardRenderer& renderer = {});

    // How many bands an image of `height` rows has; band b holds rows b × kBandRows onwards.
    static int bandCount(int height);

    // Paints the frame into the listed bands only (ascending, each once; others are ignored),
    // each with exactly the pixels `paint` gives it, and leaves every other row as it is. Steps
    // whose painted bounds reach none of the bands are neither worked out nor painted, so a few
    // bands of a full board cost only the commands that cross them.
    static void paintBands(QImage& image, double scale, const BoardRenderFrame& frame,
                           std::span<const int> bands, Underlay underlay = Underlay::kept,
                           const CustomPainterBoardRenderer& renderer = {});

    // Columns [left, right) of a band.
    struct Columns {
        int left;
        int right;
    };

    // Paints the listed bands of an image of `height` rows, as `paintBands` does, into `rows`:
    // a buffer as wide as the image that holds its rows from `firstRow` on (bands not wholly
    // within it are ignored). A few bands so need no buffer the size of the whole image.
    // `needed`, when given, holds for each listed band the columns whose pixels must be exact:
    // the others may keep what they held or get anything, and shapes outside them cost less.
    static void paintBandsInto(QImage& rows, int firstRow, int height, double scale,
                               const BoardRenderFrame& frame, std::span<const int> bands,
                               std::span<const Columns> needed = {},
                               Underlay underlay = Underlay::kept,
                               const CustomPainterBoardRenderer& renderer = {});
};

}  // namespace corvane
