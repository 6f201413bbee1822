#pragma once

#include <vector>

#include "rendering/BoardRenderFrame.h"
#include "rendering/canvas/BoardCanvas.h"

namespace corvane {

// Draws the laser pointer: a glowing layered line along each run of the trail and a glowing dot
// at its newest point. The frame builder has already cut the trail into runs and worked out each
// command's opacity; the painter draws with fixed colours and widths of its own (the command's
// colour and width are not consulted). Stateless.
class BoardEffectPainter {
  public:
    static constexpr ArgbColor kGlowColor{0xFFFF2D2Du};
    static constexpr ArgbColor kCoreColor{0xFFFF6B1Au};
    static constexpr ArgbColor kHeadCentreColor{0xFFFFF0C7u};
    static constexpr ArgbColor kRimColor{0xFF350404u};
    static constexpr ArgbColor kLineCentreColor{0xFFFFE1A6u};
    static constexpr double kHeadGlowSigma = 5.0;
    static constexpr double kLineGlowSigma = 6.0;

    static const BoardEffectPainter& instance();

    // Glow (radius 12, blurred), core (4.8) and hot centre (2.24) at the command's point.
    void paintLaserHead(BoardCanvas& canvas, const BoardEffectRenderCommand& command) const;
    // The four strokes along the run's smoothed path; nothing for fewer than two points.
    void paintLaserPathCommand(BoardCanvas& canvas, const BoardEffectRenderCommand& command) const;

    static CanvasPath pathFromPoints(const std::vector<BoardPoint>& points);
    static void paintLaserPath(BoardCanvas& canvas, const CanvasPath& path, double opacity);
};

}  // namespace corvane
