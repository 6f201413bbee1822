// Dab generation: one dab per worked-on sample, in sample order.
#pragma once

#include "corvane_ink.h"
#include "heap_array.h"
#include "input.h"

namespace corvane_ink {

using DabArray = HeapArray<NativeInkDab>;

// Turns the validated samples into dabs. The calligraphy pen works on the samples as given; every
// other kind smooths and thins them in place first. False only when memory runs out, in which case
// `out` is empty.
[[nodiscard]] bool brush_dabs(SampleArray& samples, const NativePressurePenOptions& options,
                              DabArray& out);

}  // namespace corvane_ink
