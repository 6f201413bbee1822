/*
 * Approximates a Gaussian by running one small box filter three times along the rows, transposing
 * the buffer, and running it three times again for the columns. The radius and end weight are
 * settled once from the deviation, and the blur, the reach and the explicit taps all derive from
 * them. Running sums give each value a constant cost whatever the radius. Every pass divides by
 * the box's total weight, so away from the buffer's borders the sum of the values is kept.
 */
#include "rendering/raster/GaussianBlurKernel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace corvane {

namespace {

// The variance of a box of 2r + 1 unit taps and two end taps of weight a, normalised.
double boxVariance(int r, double a) {
    const double rr = r;
    // The squared distances of the taps -r..r sum to r(r+1)(2r+1)/3, and the two end taps lie at
    // distance r + 1. For r = 1 and a = 0 this gives 2 / 3.
    const double inner = rr * (rr + 1.0) * (2.0 * rr + 1.0) / 3.0;
    return (inner + 2.0 * a * (rr + 1.0) * (rr + 1.0)) / (2.0 * rr + 1.0 + 2.0 * a);
}

std::vector<double> convolve(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            out[i + j] += a[i] * b[j];
        }
    }
    return out;
}

// `in` and `out` must be different vectors, since values are written before all of them have been
// read.
void transpose(const std::vector<float>& in, std::vector<float>& out, int width, int height) {
    out.resize(in.size());
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            out[x * h + y] = in[y * w + x];
        }
    }
}

}  // namespace

GaussianBlurKernel GaussianBlurKernel::forSigma(double sigma) {
    // Infinity ends here too and gives the identity, not the capped blur.
    if (!std::isfinite(sigma) || sigma <= 0.0) {
        return GaussianBlurKernel(0.0, 0, 0.0);
    }
    const double clamped = std::min(sigma, kMaxSigma);
    // Variances add up under convolution: each of the three boxes carries a third.
    const double target = clamped * clamped / 3.0;
    // The largest box of whole taps that is not wider than the target, then the fractional end
    // taps that make up the rest: boxVariance(r, 1) equals boxVariance(r + 1, 0).
    int r = 0;
    // With sigma 2 the target is 4/3: r = 1 gives 2/3 and fits, r = 2 gives 2 and does not, so r
    // stays 1.
    while (boxVariance(r + 1, 0.0) <= target) {
        ++r;
    }
    const double rr = r;
    const double inner = rr * (rr + 1.0) * (2.0 * rr + 1.0) / 3.0;
    // Solves boxVariance(r, a) = target for a. The divisor is positive because the target is below
    // (r+1)(r+2)/3, which is less than (r+1)². For sigma 2: (4 - 2) / (2 · (4 - 4/3)) = 0.375.
    const double a =
        (target * (2.0 * rr + 1.0) - inner) / (2.0 * ((rr + 1.0) * (rr + 1.0) - target));
    return GaussianBlurKernel(clamped, r, std::clamp(a, 0.0, 1.0));
}

int GaussianBlurKernel::extent() const {
    return 3 * (radius_ + (edgeWeight_ > 0.0 ? 1 : 0));
}

std::vector<double> GaussianBlurKernel::weights() const {
    const double norm = 2.0 * radius_ + 1.0 + 2.0 * edgeWeight_;
    std::vector<double> box;
    if (edgeWeight_ > 0.0) {
        box.push_back(edgeWeight_ / norm);
    }
    for (int i = -radius_; i <= radius_; ++i) {
        box.push_back(1.0 / norm);
    }
    if (edgeWeight_ > 0.0) {
        box.push_back(edgeWeight_ / norm);
    }
    // Three boxes of m taps give 3m - 2 taps: for sigma 2, m = 5 and the result has 13, which is 2
    // · 6 + 1.
    return convolve(convolve(box, box), box);
}

void GaussianBlurKernel::blurRows(std::vector<float>& values, int width, int height) const {
    const auto w = static_cast<std::size_t>(width);
    const auto r = static_cast<std::ptrdiff_t>(radius_);
    const double a = edgeWeight_;
    const double norm = 2.0 * radius_ + 1.0 + 2.0 * a;
    std::vector<double> prefix(w + 1);
    std::vector<float> row(w);
    const auto at = [&](std::ptrdiff_t i) -> double {
        return i >= 0 && i < static_cast<std::ptrdiff_t>(w)
                   ? static_cast<double>(row[static_cast<std::size_t>(i)])
                   : 0.0;
    };
    // Clamping the index makes taps beyond either end of the row add nothing to the sum.
    const auto prefixAt = [&](std::ptrdiff_t i) {
        return prefix[static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(w)))];
    };
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        float* line = values.data() + y * w;
        for (int pass = 0; pass < 3; ++pass) {
            // The pass overwrites `line` from left to right while the end taps still need the
            // values from before it, so they are read from this copy.
            std::copy(line, line + w, row.begin());
            prefix[0] = 0.0;
            for (std::size_t i = 0; i < w; ++i) {
                prefix[i + 1] = prefix[i] + static_cast<double>(row[i]);
            }
            for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(w); ++i) {
                // Sum of row[i - r] to row[i + r]. With r = 1 and i = 0 it is prefix[2] -
                // prefix[0], the first two values.
                double sum = prefixAt(i + r + 1) - prefixAt(i - r);
                if (a > 0.0) {
                    sum += a * (at(i - r - 1) + at(i + r + 1));
                }
                line[i] = static_cast<float>(sum / norm);
            }
        }
    }
}

void GaussianBlurKernel::apply(std::vector<float>& values, int width, int height) const {
    if (isIdentity() || width <= 0 || height <= 0) {
        return;
    }
    blurRows(values, width, height);
    std::vector<float> turned;
    transpose(values, turned, width, height);
    // The columns are now rows, so width and height change places here and in the transpose back.
    blurRows(turned, height, width);
    transpose(turned, values, height, width);
}

}  // namespace corvane
