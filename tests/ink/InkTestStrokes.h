#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "corvane_ink.h"
#include "ink/PressurePenSettings.h"
#include "time/Instant.h"

// Strokes and their C records for the ink engine's tests and benchmarks.
namespace corvane::testing {

// A looping handwriting stroke sampled at 240 Hz, 1.5 to 4 px apart, with pen pressure.
inline std::vector<InkInputSample> handwritingStroke(int count) {
    std::vector<InkInputSample> samples;
    samples.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = i;
        samples.emplace_back(1, 40.0 + 2.2 * t + 14.0 * std::cos(t * 0.21),
                             300.0 + 60.0 * std::sin(t * 0.013) + 9.0 * std::sin(t * 0.21),
                             instantFromEpochMicros(1'700'000'000'000'000 + i * 4167LL),
                             0.55 + 0.4 * std::sin(t * 0.05), true, InputDeviceKind::pen);
    }
    return samples;
}

// Tapers, speed fading and grain on top of the fixed values the native ink router sends.
inline PressurePenSettings tunedSettings(BrushKind kind) {
    PressurePenSettings settings;
    settings.brushKind = kind;
    settings.minRadius = 1.5;
    settings.maxRadius = 6.0;
    settings.opacity = 0.9;
    settings.startTaper = 0.12;
    settings.endTaper = 0.18;
    settings.velocityOpacity = 0.6;
    settings.footprintAspectRatio = 1.3;
    settings.rotationDegrees = 20.0;
    settings.hardness = 0.8;
    settings.grain = 0.3;
    return settings;
}

// The records of samples without tilt or azimuth, written directly for a bare library call.
inline std::vector<NativeInkInputSample> nativeRecords(const std::vector<InkInputSample>& samples) {
    std::vector<NativeInkInputSample> records(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        records[i].x = samples[i].x();
        records[i].y = samples[i].y();
        records[i].pointerId = samples[i].pointerId();
        records[i].timestampMicros = static_cast<std::uint64_t>(samples[i].timestampMicros());
        records[i].pressure = static_cast<float>(samples[i].pressure());
        records[i].pressureAvailable = samples[i].pressureAvailable() ? 1 : 0;
        records[i].deviceKind = static_cast<std::int32_t>(samples[i].deviceKind());
    }
    return records;
}

inline NativePressurePenOptions nativeOptions(const PressurePenSettings& s) {
    const auto f = [](double value) { return static_cast<float>(value); };
    return {f(s.minRadius),
            f(s.maxRadius),
            f(s.opacity),
            f(s.smoothing),
            f(s.resampleSpacing),
            f(s.pressureMin),
            f(s.pressureMax),
            f(s.pressureGamma),
            static_cast<std::int32_t>(s.brushKind),
            f(s.startTaper),
            f(s.endTaper),
            f(s.velocityOpacity),
            f(s.footprintAspectRatio),
            f(s.rotationDegrees),
            f(s.hardness),
            f(s.grain)};
}

}  // namespace corvane::testing
