// Conversion and validation of the caller's sample records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "corvane_ink.h"
#include "heap_array.h"

namespace corvane_ink {

// One validated pen sample, owned by the library for the duration of one call.
struct InputSample {
    double x;
    double y;
    std::int64_t pointerId;
    std::uint64_t timestampMicros;
    float pressure;
    std::int32_t deviceKind;
    float tiltX;
    float tiltY;
    float azimuth;
    bool pressureAvailable;
    bool tiltAvailable;
    bool azimuthAvailable;
};

// Field-by-field equality with numeric comparison of the floating-point fields (a value that is
// not a number equals nothing; +0 equals -0).
bool same_sample(const InputSample& a, const InputSample& b);

using SampleArray = HeapArray<InputSample>;

enum class ConvertResult { ok, invalidSample, outOfMemory };

// Copies `count` records into `out`, refusing the whole batch at the first malformed sample.
// A count of 0 gives an empty array without reading `samples`.
ConvertResult convert_batch(const NativeInkInputSample* samples, std::size_t count,
                            SampleArray& out);

}  // namespace corvane_ink
