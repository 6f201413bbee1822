/*
 * Turns a sample's position, a salt and a seed into a repeatable number that breaks up textured
 * marks, with no state between calls. Seed 0 takes a sine of the unrounded position. Another seed
 * takes an integer hash of the rounded position, so samples that round to one pixel share a value
 * under the same salt and seed.
 */
#include "ink/TextureGrain.h"

#include <cmath>

namespace corvane {

namespace {

// The low 32 bits (two's complement) of the whole number nearest to `value`, exact for every
// finite double: the remainder by 2^32 is exact in floating point.
std::uint64_t lowWord(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    constexpr double kWord = 4294967296.0;
    double remainder = std::fmod(std::round(value), kWord);
    // fmod keeps the sign of its first argument: -1 stays -1 here and becomes 4294967295, the low
    // word of -1 in two's complement.
    if (remainder < 0.0) {
        remainder += kWord;
    }
    return static_cast<std::uint64_t>(remainder);
}

std::uint64_t lowWord(std::int64_t value) {
    return static_cast<std::uint64_t>(value) & 0xFFFFFFFFULL;
}

}  // namespace

double referenceTextureGrain(const InkInputSample& sample, std::int64_t salt) {
    return std::abs(
        std::sin(17.0 * sample.x() + 31.0 * sample.y() + 13.0 * static_cast<double>(salt)));
}

double seededTextureGrain(const InkInputSample& sample, std::int64_t salt, std::int64_t seed) {
    constexpr std::uint64_t kWordMask = 0xFFFFFFFFULL;
    std::uint64_t h = lowWord(seed ^ salt) ^ (lowWord(sample.x()) * 0x45D9F3BULL) ^
                      (lowWord(sample.y()) * 0x119DE1F3ULL) ^ (lowWord(salt) * 0x27D4EB2DULL);
    h = (h ^ (h >> 16)) & kWordMask;
    h = (h * 0x7FEB352DULL) & kWordMask;
    h ^= h >> 15;
    h = (h * 0x846CA68BULL) & kWordMask;
    h ^= h >> 16;
    return static_cast<double>(h & 0xFFFFFFULL) / 16777216.0;
}

double textureGrain(const InkInputSample& sample, std::int64_t salt, std::int64_t seed) {
    return seed == 0 ? referenceTextureGrain(sample, salt) : seededTextureGrain(sample, salt, seed);
}

}  // namespace corvane
