/*
 * Paints one stroke into a single tile pixel by pixel, as a plain yardstick for faster code. The
 * entry function turns the samples into dots, segments or a ribbon according to the tile kind,
 * using stroke coordinates throughout. Each shape limits its loops to the tile, works out a
 * coverage per pixel centre and passes it to one write routine, the sole place where bytes change
 * after construction. That routine blends over what is already there, so the order of drawing
 * affects the result. The buffer is moved out at the end, after which the tile must not be painted
 * again.
 */
#include "ink/TextureTileReference.h"

#include <algorithm>
#include <cmath>

#include "ink/TextureGrain.h"

namespace corvane::testing {
namespace {

// Signed, like the pixel coordinates it is added to and compared with, so that tiles at negative
// origins compare correctly.
constexpr std::int64_t kSize = 256;

struct Point {
    double x;
    double y;
};

// Unlike the standard fmax, this yields NaN if either argument is NaN. A width built from a NaN
// setting then fails the w > 0 test in segment and draws nothing, instead of quietly taking the
// minimum width.
double fmax(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? std::nan("") : std::max(a, b);
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

class Tile {
  public:
    Tile(InkTileOrigin origin, std::int64_t argb, ReferencePolygonFill fill)
        : ox_(origin.x), oy_(origin.y), fill_(fill), bytes_(kSize * kSize * 4, 0) {
        // Only the low 32 bits count, so a sign-extended negative value gives the same colour. For
        // example 0x80FF0000 becomes alpha 128, red 255, green 0 and blue 0.
        const auto c = static_cast<std::uint32_t>(static_cast<std::uint64_t>(argb));
        b_ = c & 0xFF;
        g_ = (c >> 8) & 0xFF;
        r_ = (c >> 16) & 0xFF;
        a_ = (c >> 24) & 0xFF;
    }

    std::vector<std::uint8_t> take() { return std::move(bytes_); }

    // Takes stroke coordinates and ignores pixels outside the tile, so callers may overshoot. The
    // negated test also drops a NaN coverage. With merge the pixel keeps the stronger of the old
    // and new alpha; without it the colour is laid over the old one. Two writes at alpha 0.4 leave
    // the alpha byte at 102 when merged, but at 102 + 102 x 0.6 = 163 when blended.
    void write(std::int64_t px, std::int64_t py, double c, bool merge) {
        if (!(c > 0) || px < ox_ || px >= ox_ + kSize || py < oy_ || py >= oy_ + kSize) {
            return;
        }
        const double alpha = std::clamp(a_ / 255.0 * c, 0.0, 1.0);
        if (!(alpha > 0)) {
            return;
        }
        const auto toByte = [](double v) {
            return static_cast<std::uint8_t>(std::round(clamp01(v) * 255));
        };
        // Rows follow one another without padding. With the origin at (256, 0), pixel (258, 1)
        // starts at byte (2 + 1 x 256) x 4 = 1032.
        std::uint8_t* p = &bytes_[static_cast<std::size_t>(((px - ox_) + (py - oy_) * kSize) * 4)];
        if (merge) {
            // The comparison is made on rounded bytes, against whatever any earlier shape left
            // there. Replacing all four bytes together keeps the colour in step with its alpha.
            if (p[3] >= toByte(alpha)) {
                return;
            }
            p[0] = toByte(b_ / 255.0 * alpha);
            p[1] = toByte(g_ / 255.0 * alpha);
            p[2] = toByte(r_ / 255.0 * alpha);
            p[3] = toByte(alpha);
            return;
        }
        // The stored channels are already multiplied by their alpha, so the old value is scaled by
        // k alone. Each write rounds to bytes again, which is another reason why the order of
        // shapes must stay fixed.
        const double k = 1 - alpha;
        p[0] = toByte(b_ / 255.0 * alpha + p[0] / 255.0 * k);
        p[1] = toByte(g_ / 255.0 * alpha + p[1] / 255.0 * k);
        p[2] = toByte(r_ / 255.0 * alpha + p[2] / 255.0 * k);
        p[3] = toByte(alpha + p[3] / 255.0 * k);
    }

    // The whole numbers from `low` to `high`, clipped to [min, max]; none for NaN.
    static bool bounds(double low, double high, std::int64_t min, std::int64_t max,
                       std::int64_t& first, std::int64_t& last) {
        // Converting NaN to an integer is undefined, so this test has to come before the casts.
        if (std::isnan(low) || std::isnan(high)) {
            return false;
        }
        first = static_cast<std::int64_t>(std::max(low, static_cast<double>(min)));
        last = static_cast<std::int64_t>(std::min(high, static_cast<double>(max)));
        // A shape beside the tile ends here: for columns 0 to 255 and a range of 300 to 310, first
        // is 300 and last is 255, so the caller draws nothing.
        return first <= last;
    }

    // Covers each pixel by the distance from its centre to the nearest point of the line, which
    // gives round ends. Without preserve the edge fades from hw - 0.5 to hw + 0.5; with it,
    // coverage is full up to hw and fades out at hw + 0.75. For w = 3 the fades run from 1 to 2
    // and from 1.5 to 2.25.
    void segment(double x0, double y0, double x1, double y1, double w, double o, bool merge,
                 bool preserve) {
        if (!(o > 0) || !(w > 0)) {
            return;
        }
        const double len2 = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
        // A segment without length has no direction, and the projection below divides by len2.
        if (len2 == 0) {
            return;
        }
        const double hw = w / 2;
        // A line thinner than a pixel never reaches full coverage: with w = 0.4 and d = 0 the
        // formula gives 0.7, which the cap lowers to 0.4.
        const double cap = std::min(w, 1.0);
        const double reach = preserve ? hw + 0.75 : hw + 0.5;
        std::int64_t c0, c1, r0, r1;
        // Centres lie at col + 0.5, hence the extra half. For x from 10 to 20 and a reach of 1,
        // the columns run from ceil(8.5) = 9 to floor(20.5) = 20.
        if (!bounds(std::ceil(std::min(x0, x1) - reach - 0.5),
                    std::floor(std::max(x0, x1) + reach - 0.5), ox_, ox_ + kSize - 1, c0, c1) ||
            !bounds(std::ceil(std::min(y0, y1) - reach - 0.5),
                    std::floor(std::max(y0, y1) + reach - 0.5), oy_, oy_ + kSize - 1, r0, r1)) {
            return;
        }
        for (std::int64_t row = r0; row <= r1; ++row) {
            for (std::int64_t col = c0; col <= c1; ++col) {
                const double cx = static_cast<double>(col) + 0.5;
                const double cy = static_cast<double>(row) + 0.5;
                const double t =
                    std::clamp(((cx - x0) * (x1 - x0) + (cy - y0) * (y1 - y0)) / len2, 0.0, 1.0);
                const double px = x0 + (x1 - x0) * t;
                const double py = y0 + (y1 - y0) * t;
                const double d = std::sqrt((cx - px) * (cx - px) + (cy - py) * (cy - py));
                if (d >= reach) {
                    continue;
                }
                const double coverage = preserve
                                            ? (d <= std::max(hw - 0.75, 0.0)
                                                   ? 1.0
                                                   : std::clamp((hw + 0.75 - d) / 0.75, 0.0, 1.0))
                                            : std::clamp(hw + 0.5 - d, 0.0, cap);
                write(col, row, coverage * o, merge);
            }
        }
    }

    // Fills the outline without soft edges: a pixel gets the full o or nothing, decided at its
    // centre. The outline closes itself from the last point to the first.
    void polygon(const std::vector<Point>& points, double o) {
        if (points.size() < 3 || !(o > 0)) {
            return;
        }
        double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
        for (const Point& p : points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        std::int64_t c0, c1, r0, r1;
        if (!bounds(std::floor(minX - 1), std::ceil(maxX + 1), ox_, ox_ + kSize - 1, c0, c1) ||
            !bounds(std::floor(minY - 1), std::ceil(maxY + 1), oy_, oy_ + kSize - 1, r0, r1)) {
            return;
        }
        for (std::int64_t row = r0; row <= r1; ++row) {
            const double y = static_cast<double>(row) + 0.5;
            std::vector<std::pair<double, int>> crossings;
            for (std::size_t k = 0; k < points.size(); ++k) {
                const Point& a = points[k == 0 ? points.size() - 1 : k - 1];
                const Point& b = points[k];
                // Only one end of an edge may lie strictly below the scanline, so a vertex exactly
                // on it is not counted twice, and a horizontal edge never counts, which keeps the
                // division by a.y - b.y away from zero. The second value is 1 for an edge running
                // down the tile and -1 for one running up.
                if ((a.y > y) != (b.y > y)) {
                    crossings.emplace_back((a.x - b.x) * (y - b.y) / (a.y - b.y) + b.x,
                                           b.y > a.y ? 1 : -1);
                }
            }
            // A closed outline is crossed an even number of times, so fewer than two means the row
            // misses it.
            if (crossings.size() < 2) {
                continue;
            }
            if (fill_ == ReferencePolygonFill::evenOddPairs) {
                std::sort(crossings.begin(), crossings.end());
                for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                    const double a = crossings[i].first;
                    const double b = crossings[i + 1].first;
                    // For a pair at 2.3 and 5.5 the columns are ceil(1.8) = 2 to floor(5.0) = 5,
                    // whose centres are 2.5 to 5.5.
                    for (auto col = static_cast<std::int64_t>(std::ceil(a - 0.5));
                         static_cast<double>(col) <= std::floor(b - 0.5); ++col) {
                        if (col >= c0 && col <= c1) {
                            write(col, row, o, false);
                        }
                    }
                }
                continue;
            }
            // The sum does not depend on the order of the crossings, so no sort is needed. Where a
            // ribbon overlaps itself in the same direction the winding is 2, and the pixel is
            // still painted just once.
            for (std::int64_t col = c0; col <= c1; ++col) {
                int winding = 0;
                for (const auto& [x, direction] : crossings) {
                    if (x <= static_cast<double>(col) + 0.5) {
                        winding += direction;
                    }
                }
                if (winding != 0) {
                    write(col, row, o, false);
                }
            }
        }
    }

    // Full coverage up to r, then a linear fade, cut off beyond r + 0.5. With r = 2, a centre at
    // distance 2.3 gets 0.45 / 0.75 = 0.6.
    void dot(double x, double y, double r, double o) {
        std::int64_t c0, c1, r0, r1;
        if (!bounds(std::floor(x - r - 1), std::ceil(x + r + 1), ox_, ox_ + kSize - 1, c0, c1) ||
            !bounds(std::floor(y - r - 1), std::ceil(y + r + 1), oy_, oy_ + kSize - 1, r0, r1)) {
            return;
        }
        for (std::int64_t row = r0; row <= r1; ++row) {
            for (std::int64_t col = c0; col <= c1; ++col) {
                const double cx = static_cast<double>(col) + 0.5;
                const double cy = static_cast<double>(row) + 0.5;
                const double d = std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y));
                if (d > r + 0.5) {
                    continue;
                }
                write(col, row,
                      (d <= std::max(r - 0.75, 0.0) ? 1.0
                                                    : std::clamp((r + 0.75 - d) / 0.75, 0.0, 1.0)) *
                          o,
                      false);
            }
        }
    }

  private:
    std::int64_t ox_;
    std::int64_t oy_;
    ReferencePolygonFill fill_;
    std::vector<std::uint8_t> bytes_;
    // Channel values from 0 to 255, not yet multiplied by alpha; write does that for each pixel.
    double b_, g_, r_, a_;
};

// Width factor at fraction t of the stroke; start and end are the fractions over which it grows
// and shrinks, and zero or less turns that end off. If both apply, the smaller wins. With start
// 0.5 and end 0, t = 0.25 gives 0.5, while t = 0 gives the floor of 0.08.
double taper(double t, double start, double end) {
    const double s = start > 0 ? clamp01(t / std::clamp(start, 0.01, 1.0)) : 1.0;
    const double e = end > 0 ? clamp01((1 - t) / std::clamp(end, 0.01, 1.0)) : 1.0;
    return std::max(std::min(s, e), 0.08);
}

}  // namespace

// The origin matters only for clipping and addressing, never for the shapes or their grain, so
// marks carry on across neighbouring tiles. An empty batch gives a fully transparent tile.
std::vector<std::uint8_t> referenceTexturedTile(const TextureTileFrameRequest& request,
                                                InkTileOrigin origin, ReferencePolygonFill fill) {
    Tile tile(origin, request.argbColor, fill);
    const auto s = request.batch.samples();
    const std::size_t n = s.size();
    const PressurePenSettings& st = request.settings;
    const double D = 2 * st.maxRadius;
    const double O = st.opacity;
    // A seed of zero selects the unseeded function. The salt separates several marks that belong
    // to the same sample.
    const auto grain = [&](const InkInputSample& sample, std::int64_t salt) {
        return request.grainSeed == 0 ? referenceTextureGrain(sample, salt)
                                      : seededTextureGrain(sample, salt, request.grainSeed);
    };
    if (n == 0) {
        return tile.take();
    }
    // Handled before the switch because the kinds below need at least one segment, and the
    // ribbon's taper divides by n - 1. Every kind gives the same dot.
    if (n == 1) {
        tile.dot(s[0].x(), s[0].y(), fmax(0.5 * st.maxRadius, 0.8), 0.6 * O);
        return tile.take();
    }
    // Merging keeps the opacity even at the joints, where the round ends of neighbouring segments
    // overlap.
    const auto polyline = [&](double w, double o) {
        for (std::size_t i = 1; i < n; ++i) {
            tile.segment(s[i - 1].x(), s[i - 1].y(), s[i].x(), s[i].y(), w, o, true, false);
        }
    };
    switch (request.tileKind) {
        case TextureBrushTileKind::pencil: {
            const double G = std::clamp(st.grain, 0.0, 1.0);
            polyline(fmax(0.16 * D, 0.45), (0.22 + 0.08 * G) * O);
            if (G <= 0.05) {
                break;
            }
            for (std::size_t i = 1; i < n; ++i) {
                const double dx = s[i].x() - s[i - 1].x(), dy = s[i].y() - s[i - 1].y();
                const double u = std::sqrt(dx * dx + dy * dy);
                if (!(u > 0)) {
                    continue;
                }
                const double ux = dx / u, uy = dy / u, nx = -uy, ny = ux;
                // Two faint side lines, blended over the core. With D = 10 and G = 1 they lie 3 px
                // to either side, and they move inwards as G falls.
                for (const double k : {-0.3, 0.3}) {
                    tile.segment(s[i - 1].x() + nx * (k * D * G), s[i - 1].y() + ny * (k * D * G),
                                 s[i].x() + nx * (k * D * G), s[i].y() + ny * (k * D * G),
                                 fmax(0.07 * D, 0.65), O * (0.18 + 0.06 * G) * G, false, false);
                }
                // The segment is divided into equal slots with one flake each. For u = 20 and D =
                // 10, maxLen is 4.5, count is ceil(20 / 3.825) = 6 and len is 20 / 6 x 0.72 = 2.4.
                const double maxLen = fmax(0.45 * D, 2.2);
                const double count = std::max(std::ceil(u / (0.85 * maxLen)), 2.0);
                const double len = std::min(u / count * 0.72, maxLen);
                for (std::int64_t j = 0; j < static_cast<std::int64_t>(count); ++j) {
                    const double E = grain(s[i], 37 * static_cast<std::int64_t>(i) + 11 * j);
                    if (E < 0.18) {
                        continue;
                    }
                    // All along the segment is measured as a fraction of u: c is the slot's
                    // middle, nudged by the grain, and h half the flake's length. The clamp stops
                    // flakes from sticking out past the segment's ends.
                    const double c =
                        (static_cast<double>(j) + 0.5) / count + 0.18 / count * (E - 0.5);
                    const double h = (0.7 + 0.35 * E) * len / 2 / u;
                    const double a = clamp01(c - h), b = clamp01(c + h);
                    const double q = (E - 0.5) * D * 0.5 * G;
                    tile.segment(
                        s[i - 1].x() + ux * a * u + nx * q, s[i - 1].y() + uy * a * u + ny * q,
                        s[i - 1].x() + ux * b * u + nx * q, s[i - 1].y() + uy * b * u + ny * q,
                        fmax(0.08 * D, 0.35), (0.085 + 0.11 * E) * O * G, false, false);
                }
            }
            break;
        }
        case TextureBrushTileKind::inkBrush: {
            std::vector<Point> left, right;
            for (std::size_t i = 0; i < n; ++i) {
                const auto at = [&](std::size_t k) { return Point{s[k].x(), s[k].y()}; };
                const auto sub = [](Point p, Point q) { return Point{p.x - q.x, p.y - q.y}; };
                // The direction comes from both neighbours. If these coincide, as in (0, 0), (5,
                // 0), (0, 0), the step before is used, then the step after; a sample with no
                // direction at all adds no edge points.
                Point g = sub(at(std::min(i + 1, n - 1)), at(i > 0 ? i - 1 : 0));
                if (g.x == 0 && g.y == 0 && i > 0) {
                    g = sub(at(i), at(i - 1));
                }
                if (g.x == 0 && g.y == 0 && i < n - 1) {
                    g = sub(at(i + 1), at(i));
                }
                const double len = std::sqrt(g.x * g.x + g.y * g.y);
                if (len == 0) {
                    continue;
                }
                const double p =
                    s[i].pressureAvailable() ? std::clamp(s[i].pressure(), 0.0, 1.0) : 1.0;
                // The taper goes by sample index, not by distance. With maxRadius 5, no taper and
                // full pressure, half is 10 x 1.38 / 2 = 6.9.
                const double half =
                    fmax(st.maxRadius * 2 *
                             taper(static_cast<double>(i) / static_cast<double>(n - 1),
                                   st.startTaper, st.endTaper) *
                             (1 + 0.38 * p) / 2,
                         0.4);
                left.push_back({s[i].x() + -g.y / len * half, s[i].y() + g.x / len * half});
                right.push_back({s[i].x() - -g.y / len * half, s[i].y() - g.x / len * half});
            }
            if (left.size() >= 2) {
                std::vector<Point> polygon = left;
                // The right side is appended backwards so that the outline runs up one edge and
                // returns along the other; in forward order it would cross itself.
                polygon.insert(polygon.end(), right.rbegin(), right.rend());
                double V = 1.0;
                // The ribbon is filled in one go, so it gets one opacity: the mean over its
                // segments. At 1000 px/s and velocityOpacity 1 a segment adds 1 / (1 + 1) = 0.5;
                // one without elapsed time adds 1, avoiding a division by zero.
                if (st.velocityOpacity > 0) {
                    double sum = 0;
                    for (std::size_t i = 1; i < n; ++i) {
                        const double dt = static_cast<double>(s[i].timestampMicros() -
                                                              s[i - 1].timestampMicros());
                        if (dt <= 0) {
                            sum += 1;
                            continue;
                        }
                        const double dx = s[i].x() - s[i - 1].x(), dy = s[i].y() - s[i - 1].y();
                        const double v = std::sqrt(dx * dx + dy * dy) / (dt / 1e6);
                        sum += std::clamp(1 / (v / 1000 * st.velocityOpacity + 1), 0.24, 1.0);
                    }
                    V = std::clamp(sum / static_cast<double>(n - 1), 0.24, 1.0);
                }
                tile.polygon(polygon, V * O);
            }
            const double G = std::clamp(st.grain, 0.0, 1.0);
            if (G <= 0) {
                break;
            }
            for (std::size_t i = 1; i < n; i += 2) {
                const double dx = s[i].x() - s[i - 1].x(), dy = s[i].y() - s[i - 1].y();
                const double u = std::sqrt(dx * dx + dy * dy);
                if (!(u > 0)) {
                    continue;
                }
                // Calls the seeded function directly, so a zero seed is passed on instead of
                // selecting the unseeded one as the grain helper does.
                const double H =
                    seededTextureGrain(s[i], static_cast<std::int64_t>(i), request.grainSeed);
                const double shift = (0.16 + 0.18 * H) * D;
                const double nx = -dy / u, ny = dx / u;
                tile.segment(s[i - 1].x() + nx * shift, s[i - 1].y() + ny * shift,
                             s[i].x() + nx * shift, s[i].y() + ny * shift,
                             fmax(0.32 * st.maxRadius, 0.8), O * 0.14 * G, false, true);
            }
            break;
        }
        case TextureBrushTileKind::dryBrush: {
            // The floor of 0.65 keeps bristles visible even when the settings ask for no grain.
            const double G = std::max(std::clamp(st.grain, 0.0, 1.0), 0.65);
            polyline(fmax(0.18 * D, 0.7), (0.16 + 0.08 * G) * O);
            for (std::size_t i = 1; i < n; ++i) {
                const double dx = s[i].x() - s[i - 1].x(), dy = s[i].y() - s[i - 1].y();
                const double u = std::sqrt(dx * dx + dy * dy);
                if (!(u > 0)) {
                    continue;
                }
                const double ux = dx / u, uy = dy / u, nx = -uy, ny = ux;
                const auto bristles = static_cast<std::int64_t>(std::max(std::ceil(D / 4), 2.0));
                for (std::int64_t j = 0; j < bristles; ++j) {
                    const double E = grain(s[i], 41 * static_cast<std::int64_t>(i) + 17 * j);
                    if (E < 0.38) {
                        continue;
                    }
                    // Shortens the bristle at both ends; E = 0.5 trims 0.17 of u from each. The
                    // limit of 0.35 leaves at least 0.3 of u, so the ends cannot swap.
                    const double e = std::clamp(0.08 + 0.18 * E, 0.0, 0.35) * u;
                    const double q = (E - 0.5) * D * G;
                    tile.segment(s[i - 1].x() + ux * e + nx * q, s[i - 1].y() + uy * e + ny * q,
                                 s[i].x() - ux * e + nx * q, s[i].y() - uy * e + ny * q,
                                 fmax(0.09 * D, 0.45), O * 0.18 * G, false, false);
                }
            }
            break;
        }
    }
    return tile.take();
}

}  // namespace corvane::testing
