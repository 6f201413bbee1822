/*
 * Checks the caller's raw records and copies them into the library's own sample type.
 * convert_batch walks the batch once, testing time order and then field values before each copy,
 * so later stages can count on finite numbers and timestamps that never decrease. A batch is
 * accepted whole or not at all, and `out` is replaced in either case.
 */
#include "input.h"

#include <cmath>
#include <utility>

namespace corvane_ink {

namespace {

bool is_finite(double value) {
    return std::isfinite(value);
}
bool is_finite(float value) {
    return std::isfinite(value);
}

// Every float is checked whether or not its flag is set: an unset field is still carried through
// smoothing, where a stray infinity would poison its neighbours.
bool is_well_formed(const NativeInkInputSample& sample) {
    if (!is_finite(sample.x) || !is_finite(sample.y)) {
        return false;
    }
    if (!is_finite(sample.pressure) || !is_finite(sample.tiltX) || !is_finite(sample.tiltY) ||
        !is_finite(sample.azimuth)) {
        return false;
    }
    // The range matters only when the flag is set: a pressure of 3 with the flag clear passes.
    if (sample.pressureAvailable != 0 && (sample.pressure < 0.0f || sample.pressure > 1.0f)) {
        return false;
    }
    return true;
}

InputSample to_input_sample(const NativeInkInputSample& record) {
    InputSample sample{};
    sample.x = record.x;
    sample.y = record.y;
    sample.pointerId = record.pointerId;
    sample.timestampMicros = record.timestampMicros;
    sample.pressure = record.pressure;
    sample.deviceKind = record.deviceKind;
    sample.tiltX = record.tiltX;
    sample.tiltY = record.tiltY;
    sample.azimuth = record.azimuth;
    // Any nonzero flag value counts as set.
    sample.pressureAvailable = record.pressureAvailable != 0;
    sample.tiltAvailable = record.tiltAvailable != 0;
    sample.azimuthAvailable = record.azimuthAvailable != 0;
    return sample;
}

}  // namespace

// Compares field by field because a byte comparison would also see padding and would tell +0 from
// -0. Samples that differ only in time are not the same.
bool same_sample(const InputSample& a, const InputSample& b) {
    return a.x == b.x && a.y == b.y && a.pointerId == b.pointerId &&
           a.timestampMicros == b.timestampMicros && a.pressure == b.pressure &&
           a.deviceKind == b.deviceKind && a.tiltX == b.tiltX && a.tiltY == b.tiltY &&
           a.azimuth == b.azimuth && a.pressureAvailable == b.pressureAvailable &&
           a.tiltAvailable == b.tiltAvailable && a.azimuthAvailable == b.azimuthAvailable;
}

ConvertResult convert_batch(const NativeInkInputSample* samples, std::size_t count,
                            SampleArray& out) {
    // Filled locally and moved out only at the end, so a refusal halfway never exposes a partial
    // batch.
    SampleArray converted;
    if (!SampleArray::allocate(count, converted)) {
        out = SampleArray();
        return ConvertResult::outOfMemory;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const NativeInkInputSample& record = samples[i];
        // Equal timestamps pass: 10, 10, 12 is accepted, while 10, 9 refuses the batch.
        // sample_speed relies on this order.
        if (i > 0 && record.timestampMicros < samples[i - 1].timestampMicros) {
            out = SampleArray();
            return ConvertResult::invalidSample;
        }
        if (!is_well_formed(record)) {
            out = SampleArray();
            return ConvertResult::invalidSample;
        }
        converted.push(to_input_sample(record));
    }
    out = std::move(converted);
    return ConvertResult::ok;
}

}  // namespace corvane_ink
