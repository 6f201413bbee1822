// The pen-dynamics library through its public C interface only, as any process that loads it
// calls it: arbitrary option records and sample records. Every call ends in a status; a result
// is an array of exactly `count` dabs at finite positions, released once.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "corvane_ink.h"

namespace {

// Enough samples for any stroke shape; longer inputs only make each run slower.
constexpr std::size_t kMaxSamples = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NativePressurePenOptions options{};
    if (size < sizeof(options)) {
        return 0;
    }
    std::memcpy(&options, data, sizeof(options));
    data += sizeof(options);
    size -= sizeof(options);

    const std::size_t count = std::min(size / sizeof(NativeInkInputSample), kMaxSamples);
    std::vector<NativeInkInputSample> samples(count);
    if (count > 0) {
        std::memcpy(samples.data(), data, count * sizeof(NativeInkInputSample));
    }

    void* engine = corvane_ink_engine_create();
    FUZZ_CHECK(engine != nullptr);
    NativeDabBatch batch{};
    const std::int32_t status =
        corvane_ink_process_pressure_pen(engine, samples.data(), count, options, &batch);
    if (status == CORVANE_INK_STATUS_OK) {
        FUZZ_CHECK(batch.dabs != nullptr);
        for (std::size_t i = 0; i < batch.count; ++i) {
            FUZZ_CHECK(std::isfinite(batch.dabs[i].x) && std::isfinite(batch.dabs[i].y));
        }
    } else {
        FUZZ_CHECK(status == CORVANE_INK_STATUS_INVALID_SAMPLE);
        FUZZ_CHECK(batch.dabs == nullptr && batch.count == 0);
    }
    corvane_ink_dab_batch_destroy(batch);
    corvane_ink_engine_destroy(engine);
    return 0;
}
