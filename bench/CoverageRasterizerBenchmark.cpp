// The rasterizer's pixel kernels on their own, with the shapes the brushes hand them on a
// 1920 x 1080 image: translucent ribbons 600 px long with hundreds of edges (the outlines of
// strokes), and thousands of tiny round-capped marks (pencil and dry-brush texture).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "rendering/canvas/CanvasPath.h"
#include "rendering/raster/CoverageRasterizer.h"
#include "rendering/raster/PolygonEdges.h"

namespace {

using namespace corvane;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A wavy ribbon `width` px wide along 150 steps of 4 px: both sides, the second one back.
PolygonEdges ribbon(double startX, double startY, double heading, double width) {
    std::vector<CanvasPath::Point> left;
    std::vector<CanvasPath::Point> right;
    double x = startX;
    double y = startY;
    for (int i = 0; i < 150; ++i) {
        const double angle = heading + 0.6 * std::sin(i * 0.07);
        x += 4.0 * std::cos(angle);
        y += 4.0 * std::sin(angle);
        const double nx = -std::sin(angle) * width / 2.0;
        const double ny = std::cos(angle) * width / 2.0;
        left.push_back({x + nx, y + ny});
        right.push_back({x - nx, y - ny});
    }
    left.insert(left.end(), right.rbegin(), right.rend());
    PolygonEdges edges;
    edges.addPolygon(left);
    return edges;
}

// 40 ribbons 2 to 30 px wide in translucent blue.
void BM_FillRibbons(benchmark::State& state) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0u);
    std::vector<PolygonEdges> ribbons;
    for (int i = 0; i < 40; ++i) {
        ribbons.push_back(ribbon(200.0 + (i % 8) * 150.0, 150.0 + (i / 8) * 150.0, i * 0.4,
                                 2.0 + (i % 15) * 2.0));
    }
    CoverageRasterizer rasterizer(pixels.data(), kWidth, kHeight, kWidth * 4, 0, 0, kWidth,
                                  kHeight);
    for (auto _ : state) {
        for (const PolygonEdges& edges : ribbons) {
            rasterizer.fill(edges, 0x601E3A8Au);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_FillRibbons)->Unit(benchmark::kMillisecond);

// 20 000 marks 0 to 4 px long, 1 to 2 px wide (some thinner), translucent and opaque, scattered
// along 100 wandering strokes as a pencil's or a dry brush's texture lies.
void BM_TinyCapsules(benchmark::State& state) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0u);
    struct Mark {
        double x0, y0, x1, y1, halfWidth;
        std::uint32_t argb;
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Mark> marks;
    for (int stroke = 0; stroke < 100; ++stroke) {
        double x = 100.0 + unit(random) * (kWidth - 200.0);
        double y = 100.0 + unit(random) * (kHeight - 200.0);
        double heading = 6.3 * unit(random);
        for (int i = 0; i < 200; ++i) {
            heading += 0.2 * (unit(random) - 0.5);
            x += 1.5 * std::cos(heading);
            y += 1.5 * std::sin(heading);
            const double mx = x + 4.0 * (unit(random) - 0.5);
            const double my = y + 4.0 * (unit(random) - 0.5);
            const double length = 4.0 * unit(random);
            const double angle = heading + unit(random) - 0.5;
            marks.push_back({mx, my, mx + length * std::cos(angle), my + length * std::sin(angle),
                             0.3 + 0.7 * unit(random), i % 4 == 0 ? 0xFF333333u : 0x80333333u});
        }
    }
    CoverageRasterizer rasterizer(pixels.data(), kWidth, kHeight, kWidth * 4, 0, 0, kWidth,
                                  kHeight);
    for (auto _ : state) {
        for (const Mark& mark : marks) {
            rasterizer.strokeCapsule(mark.x0, mark.y0, mark.x1, mark.y1, mark.halfWidth, mark.argb);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_TinyCapsules)->Unit(benchmark::kMillisecond);

}  // namespace
