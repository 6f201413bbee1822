#pragma once

#include <vector>

namespace corvane {

// A Gaussian blur of a given standard deviation (in device pixels), made of three equal box
// blurs run one after the other in each direction. Each box is an odd run of full taps with a
// fractional tap at both ends, chosen so that the three boxes together have exactly the asked
// variance; the cost per pixel does not depend on the deviation.
class GaussianBlurKernel {
  public:
    // Deviations above this are treated as this: such a blur is a featureless haze anyway, and
    // the cap bounds the margin (and memory) a blurred shape needs.
    static constexpr double kMaxSigma = 128.0;

    // A deviation that is not a positive finite number gives the identity.
    static GaussianBlurKernel forSigma(double sigma);

    double sigma() const { return sigma_; }
    bool isIdentity() const { return radius_ == 0 && edgeWeight_ == 0.0; }
    // The weight of the end taps of one box (before normalisation; 0 when the box has none).
    double edgeWeight() const { return edgeWeight_; }
    // How far a pixel spreads in each direction after the three boxes.
    int extent() const;

    // The effective one-dimensional kernel, 2 × extent + 1 taps centred on the middle one.
    std::vector<double> weights() const;

    // Blurs `width` × `height` values stored row by row, in both directions, in place. Values
    // outside the buffer count as zero.
    void apply(std::vector<float>& values, int width, int height) const;

  private:
    GaussianBlurKernel(double sigma, int radius, double edgeWeight)
        : sigma_(sigma), radius_(radius), edgeWeight_(edgeWeight) {}

    void blurRows(std::vector<float>& values, int width, int height) const;

    double sigma_;
    int radius_;
    double edgeWeight_;
};

}  // namespace corvane
