#pragma once

#include <cstdint>

#include "board/InkInputSample.h"

namespace corvane {

// The grain that breaks up textured strokes: a pure function of a sample's position, a salt
// that numbers the mark, and for the hashed grain a seed, so every repaint is the same.

// |sin(17x + 31y + 13 salt)|, in 0..1: the fixed sine pattern (grain seed 0).
double referenceTextureGrain(const InkInputSample& sample, std::int64_t salt);

// A 32-bit integer hash of the position rounded to whole pixels (halves away from zero), the
// salt and the seed, as a value in [0, 1) with 24 bits. The three products of the first mix are
// exact 61-bit values, as is the first shift; everything after works on the low 32 bits. A
// position that is not finite counts as 0.
double seededTextureGrain(const InkInputSample& sample, std::int64_t salt, std::int64_t seed);

// The grain of pencil and dry-brush marks: the reference pattern for seed 0, else the hash.
double textureGrain(const InkInputSample& sample, std::int64_t salt, std::int64_t seed);

}  // namespace corvane
