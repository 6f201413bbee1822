/*
 * Checks a Gaussian kernel both through its weights and through its effect on an image. Two
 * helpers reduce the weights to their sum and their deviation, so a kernel can be judged without
 * knowing how it was built. The last test leaves the weights aside, blurs a single lit point in a
 * square of floats and measures the spread of the result directly.
 */
#include "rendering/raster/GaussianBlurKernel.h"

#include <cmath>
#include <numeric>

#include <gtest/gtest.h>

namespace corvane {
namespace {

double sumOf(const std::vector<double>& weights) {
    return std::accumulate(weights.begin(), weights.end(), 0.0);
}

// Root of the weighted squared distance from the middle index. There is no division by the sum, so
// the result is a true deviation only for weights that sum to one: {0.25, 0.5, 0.25} gives
// sqrt(0.5), about 0.71.
double deviationOf(const std::vector<double>& weights) {
    const double centre = static_cast<double>(weights.size() - 1) / 2.0;
    double variance = 0.0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double offset = static_cast<double>(i) - centre;
        variance += weights[i] * offset * offset;
    }
    return std::sqrt(variance);
}

TEST(GaussianBlurKernelTest, KernelSumsToOneAndHasTheAskedDeviation) {
    for (const double sigma : {0.3, 1.0, 2.5, 5.0, 6.0, 10.0, 12.0, 31.7}) {
        const GaussianBlurKernel kernel = GaussianBlurKernel::forSigma(sigma);
        const std::vector<double> weights = kernel.weights();
        EXPECT_NEAR(sumOf(weights), 1.0, 1e-12) << sigma;
        EXPECT_NEAR(deviationOf(weights), sigma, 1e-9) << sigma;
        EXPECT_EQ(weights.size(), static_cast<std::size_t>(2 * kernel.extent() + 1));
        // Symmetric and peaked in the middle, as a Gaussian.
        for (std::size_t i = 0; i < weights.size() / 2; ++i) {
            EXPECT_NEAR(weights[i], weights[weights.size() - 1 - i], 1e-15);
            // The last i compares the weight beside the middle with the middle one: with 7
            // weights, i stops at 2 and reads index 3.
            EXPECT_LE(weights[i], weights[i + 1] + 1e-15);
        }
    }
}

TEST(GaussianBlurKernelTest, KernelIsCloseToTheGaussianCurve) {
    const double sigma = 6.0;
    const std::vector<double> weights = GaussianBlurKernel::forSigma(sigma).weights();
    const double centre = static_cast<double>(weights.size() - 1) / 2.0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double x = static_cast<double>(i) - centre;
        const double gaussian =
            std::exp(-x * x / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * M_PI));
        // The curve peaks near 0.066 for this sigma, so the tolerance is about a tenth of the
        // peak.
        EXPECT_NEAR(weights[i], gaussian, 0.006) << x;
    }
}

TEST(GaussianBlurKernelTest, DeviationsOutsideTheUsefulRangeAreTamed) {
    EXPECT_TRUE(GaussianBlurKernel::forSigma(0.0).isIdentity());
    EXPECT_TRUE(GaussianBlurKernel::forSigma(-3.0).isIdentity());
    EXPECT_TRUE(GaussianBlurKernel::forSigma(std::nan("")).isIdentity());
    EXPECT_TRUE(GaussianBlurKernel::forSigma(INFINITY).isIdentity());
    EXPECT_EQ(GaussianBlurKernel::forSigma(1e9).sigma(), GaussianBlurKernel::kMaxSigma);
}

TEST(GaussianBlurKernelTest, BlurKeepsTheTotalAndSpreadsAPointByTheDeviation) {
    const int size = 81;
    std::vector<float> values(static_cast<std::size_t>(size * size), 0.0f);
    // The point lies 40 pixels, eight deviations, from each border, so practically nothing of the
    // blur should be lost there.
    values[static_cast<std::size_t>(40 * size + 40)] = 1.0f;
    GaussianBlurKernel::forSigma(5.0).apply(values, size, size);
    double total = 0.0;
    double varianceX = 0.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double v = values[static_cast<std::size_t>(y * size + x)];
            total += v;
            varianceX += v * (x - 40) * (x - 40);
        }
    }
    EXPECT_NEAR(total, 1.0, 1e-5);
    EXPECT_NEAR(std::sqrt(varianceX), 5.0, 1e-3);
}

}  // namespace
}  // namespace corvane
