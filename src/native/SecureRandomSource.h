#pragma once

#include <cstdint>

namespace corvane {

// Uniform random integers; tests inject a scripted one.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // Uniform in [0, bound); bound is greater than 0. May throw when no randomness is available.
    virtual std::uint64_t uniformBelow(std::uint64_t bound) = 0;
};

// The kernel's cryptographically secure source (getrandom(2)), without modulo bias.
class SecureRandomSource final : public RandomSource {
  public:
    std::uint64_t uniformBelow(std::uint64_t bound) override;
};

}  // namespace corvane
