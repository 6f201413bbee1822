#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "rendering/BoardRenderFrame.h"
#include "rendering/CustomPainterBoardRenderer.h"

class QImage;
class QRect;

namespace corvane {

class CoverageRecord;
class FreeThreads;

// Paints a render frame onto an image, faster than through one canvas, on this thread and the
// threads of Qt's global pool that are free at that moment. Each command's strokes and shapes are
// worked out once in device pixels (`RecordingRasterCanvas`), then the image is covered in bands
// of rows at the same time, each band replaying the recordings cut to its rows; what cannot be
// recorded (text, blurred glows) is painted through a canvas over the band, if its painted
// bounds reach it. Recorded shapes give exactly the pixels of one canvas over the whole image,
// and the bands are fixed by the image's height alone, so the pixels do not depend on how many
// threads helped. Returns when every band is painted.
//
// With a `CoverageKeeper`, the coverage a command's shapes give each band can be kept as it is
// painted and blended in a later paint instead of working the command out again: the same pixels
// over whatever lies beneath (a layer repainting the area an eraser cleared).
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
    // that their recorded shapes stay within tens of megabytes. Commands whose kept coverage
    // stands in for them are not counted.
    static constexpr std::size_t kStepsPerPass = 256;
    // Rows per slice of a band when every command is blended from kept coverage.
    static constexpr int kHeldSliceRows = 16;
    // Pool threads that help one paint, at most.
    static constexpr int kMostHelpers = 63;

    // What the image shows under the frame: what it held before, or transparent pixels (each band
    // clears its own rows first, so clearing costs no pass of its own over the whole image).
    enum class Underlay : std::uint8_t { kept, transparent };

    // What is kept of a command for one band: its coverage there (null when it gives the band
    // none), and the pixels [left, right) x [top, bottom) that coverage lies in.
    struct KeptBand {
        const CoverageRecord* record = nullptr;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;

        // Whether where the coverage lies overlaps the pixels [left, right) x [top, bottom).
        bool meets(int fromLeft, int fromTop, int toRight, int toBottom) const {
            return left < toRight && right > fromLeft && top < toBottom && bottom > fromTop;
        }
    };

    // What is kept of a command: its coverage band by band (indexed by band), and the rows
    // [top, bottom) all of it lies in, which a band can test without reading the bands.
    struct Kept {
        std::span<const KeptBand> bands;
        int top = 0;
        int bottom = 0;

        bool empty() const { return bands.empty(); }
    };

    // Keeps, while item commands are painted, the coverage each gives each band, and gives it
    // back so that a later paint blends it instead of working the command out again. Coverage is
    // kept only from paints of whole bands. `held` is asked on the calling thread, the others
    // from the painting threads: a band's record only from the thread that paints the band.
    class CoverageKeeper {
      public:
        virtual ~CoverageKeeper() = default;
        // The coverage `command` gives each band, when all of it is kept, to be blended instead
        // of painting it; empty when it is not.
        virtual Kept held(const BoardItemRenderCommand& command) const = 0;
        // An empty record for what `command` is about to give `band`; null to keep nothing.
        virtual CoverageRecord* keepInto(const BoardItemRenderCommand& command, int band) = 0;
        // The record `keepInto` gave for `command` and `band` is filled.
        virtual void keptInto(const BoardItemRenderCommand& command, int band) = 0;
        // `command` is painted through a canvas: none of it can be kept.
        virtual void cannotKeep(const BoardItemRenderCommand& command) = 0;

      protected:
        CoverageKeeper() = default;
        CoverageKeeper(const CoverageKeeper&) = default;
        CoverageKeeper& operator=(const CoverageKeeper&) = default;
    };

    // Called on a painting thread for rows [top, bottom) of a band, before anything is painted
    // in them: for the caller to lay what the needed pixels there show beneath the frame (and
    // keep what they held), work that so runs on the painting threads and where their pixels are
    // read next. Each row of the bands is given once.
    using PrepareRows = std::function<void(int top, int bottom)>;

    static void paint(QImage& image, double scale, const BoardRenderFrame& frame,
                      Underlay underlay = Underlay::kept,
                      const CustomPainterBoardRenderer& renderer = {},
                      CoverageKeeper* keeper = nullptr);

    // How many bands an image of `height` rows has; band b holds rows b × kBandRows onwards.
    static int bandCount(int height);

    // Paints the frame into the listed bands only (ascending, each once; others are ignored),
    // each with exactly the pixels `paint` gives it, and leaves every other row as it is. Steps
    // whose painted bounds reach none of the bands are neither worked out nor painted, so a few
    // bands of a full board cost only the commands that cross them.
    // With a `keeper`, the commands it holds are blended from their kept coverage, and those it
    // keeps get their coverage of every band painted whole. `helpers`, when given, are helpers
    // the caller started to wake ahead, for the first run of the painting threads.
    static void paintBands(QImage& image, double scale, const BoardRenderFrame& frame,
                           std::span<const int> bands, Underlay underlay = Underlay::kept,
                           const CustomPainterBoardRenderer& renderer = {},
                           CoverageKeeper* keeper = nullptr, FreeThreads* helpers = nullptr);

    // Paints the listed bands of an image of `height` rows, as `paintBands` does, into `rows`:
    // a buffer as wide as the image that holds its rows from `firstRow` on (bands not wholly
    // within it are ignored). A few bands so need no buffer the size of the whole image, but
    // text that reaches into them from above `firstRow` may then be painted a little otherwise
    // (QPainter rounds positions above its device's first row differently).
    // `needed`, when not empty, holds the rectangles (image pixels) whose pixels must be exact,
    // as a region gives them (in bands of rows from the top, left to right, not overlapping):
    // the bands' other pixels may keep what they held or get anything, and shapes and kept
    // coverage outside them cost less. `prepareRows`, when given, is called for the rows of every
    // band before they are painted.
    static void paintBandsInto(QImage& rows, int firstRow, int height, double scale,
                               const BoardRenderFrame& frame, std::span<const int> bands,
                               std::span<const QRect> needed = {},
                               Underlay underlay = Underlay::kept,
                               const CustomPainterBoardRenderer& renderer = {},
                               CoverageKeeper* keeper = nullptr, FreeThreads* helpers = nullptr,
                               const PrepareRows& prepareRows = {});
};

}  // namespace corvane
