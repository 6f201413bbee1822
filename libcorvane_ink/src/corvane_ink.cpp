// The four exported functions. Everything else in the library has hidden visibility.

#include "corvane_ink.h"

#include <cstdint>
#include <cstdlib>

#include "brush.h"
#include "input.h"

namespace {

using corvane_ink::ConvertResult;
using corvane_ink::DabArray;
using corvane_ink::SampleArray;

// An empty result still carries a non-null pointer so that callers can tell it from a failure;
// it is the dab alignment itself, an address in the never-mapped first page.
NativeInkDab* empty_dab_array() {
    return reinterpret_cast<NativeInkDab*>(static_cast<std::uintptr_t>(alignof(NativeInkDab)));
}

// Dividing SIZE_MAX avoids the overflow that multiplying the count would risk. Where size_t has 32
// bits the top-bit test is never true and the division alone decides.
bool too_many_samples(std::size_t count) {
    constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
    return (static_cast<std::uint64_t>(count) & kTopBit) != 0 ||
           count > SIZE_MAX / sizeof(NativeInkInputSample);
}

}  // namespace

extern "C" {

// The handle is a small heap block that processing only compares with null. A failed allocation
// returns null, which a later process call reports as a null engine.
void* corvane_ink_engine_create(void) {
    void* block = std::malloc(sizeof(std::uint32_t));
    if (block != nullptr) {
        *static_cast<std::uint32_t*>(block) = 1u;
    }
    return block;
}

void corvane_ink_engine_destroy(void* engine) {
    std::free(engine);
}

int32_t corvane_ink_process_pressure_pen(void* engine, const NativeInkInputSample* samples,
                                         size_t count, NativePressurePenOptions options,
                                         NativeDabBatch* out) {
    if (engine == nullptr) {
        return CORVANE_INK_STATUS_NULL_ENGINE;
    }
    if (out == nullptr) {
        return CORVANE_INK_STATUS_NULL_OUT;
    }
    // Cleared before the remaining checks, so each later error return leaves a null pointer and a
    // count of 0.
    out->dabs = nullptr;
    out->count = 0;
    if (count > 0 && samples == nullptr) {
        return CORVANE_INK_STATUS_NULL_SAMPLES;
    }
    if (too_many_samples(count)) {
        return CORVANE_INK_STATUS_TOO_MANY_SAMPLES;
    }

    SampleArray converted;
    switch (corvane_ink::convert_batch(samples, count, converted)) {
        case ConvertResult::ok:
            break;
        case ConvertResult::invalidSample:
            return CORVANE_INK_STATUS_INVALID_SAMPLE;
        case ConvertResult::outOfMemory:
            return CORVANE_INK_STATUS_OUT_OF_MEMORY;
    }

    DabArray dabs;
    // May rewrite `converted`, which is this call's own copy; the caller's records stay untouched.
    if (!corvane_ink::brush_dabs(converted, options, dabs)) {
        return CORVANE_INK_STATUS_OUT_OF_MEMORY;
    }
    // Must be read before release(), which resets the size to 0.
    const std::size_t dab_count = dabs.size();
    if (dab_count == 0) {
        out->dabs = empty_dab_array();
        return CORVANE_INK_STATUS_OK;
    }
    // Ownership passes to the caller, who returns the block through corvane_ink_dab_batch_destroy.
    out->dabs = dabs.release();
    out->count = dab_count;
    return CORVANE_INK_STATUS_OK;
}

void corvane_ink_dab_batch_destroy(NativeDabBatch batch) {
    // The count test keeps the placeholder pointer of an empty result away from free, since it
    // never came from malloc.
    if (batch.dabs != nullptr && batch.count != 0) {
        std::free(batch.dabs);
    }
}

}  // extern "C"
