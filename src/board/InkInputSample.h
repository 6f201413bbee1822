#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "time/Instant.h"
#include "time/TimeNotation.h"

namespace corvane {

// The device that produced a sample. The underlying value is the index that the pen-dynamics
// records carry; files carry the name.
enum class InputDeviceKind : std::uint8_t { mouse = 0, pen = 1, touch = 2 };

inline constexpr std::array<InputDeviceKind, 3> kAllInputDeviceKinds = {
    InputDeviceKind::mouse, InputDeviceKind::pen, InputDeviceKind::touch};

// "mouse", "pen" or "touch".
std::string_view inputDeviceKindName(InputDeviceKind kind);
// The kind with exactly that name (case-sensitive), or none.
std::optional<InputDeviceKind> inputDeviceKindFromName(std::string_view name);

// One pointer sample in board logical pixels. Immutable; it has no value equality.
class InkInputSample {
  public:
    // Pressure 1.0 is the nominal pressure of devices that report none; `pressureAvailable` tells
    // whether the device reported a real value for this sample. `timestampNotation` is how the
    // time was written where it was read from (samples made now are local).
    InkInputSample(std::int64_t pointerId, double x, double y, Instant timestamp, double pressure,
                   bool pressureAvailable, InputDeviceKind deviceKind,
                   std::optional<double> tiltX = std::nullopt,
                   std::optional<double> tiltY = std::nullopt,
                   std::optional<double> azimuth = std::nullopt,
                   TimeNotation timestampNotation = TimeNotation::local)
        : pointerId_(pointerId),
          x_(x),
          y_(y),
          timestamp_(timestamp),
          pressure_(pressure),
          tiltX_(tiltX.value_or(0.0)),
          tiltY_(tiltY.value_or(0.0)),
          azimuth_(azimuth.value_or(0.0)),
          pressureAvailable_(pressureAvailable),
          deviceKind_(deviceKind),
          flags_(static_cast<std::uint8_t>(
              (tiltX ? kTiltX : 0U) | (tiltY ? kTiltY : 0U) | (azimuth ? kAzimuth : 0U) |
              (timestampNotation == TimeNotation::utc ? kUtcTimestamp : 0U))) {}

    // The pointer or contact that produced the sample (0 where the source has none).
    std::int64_t pointerId() const { return pointerId_; }
    double x() const { return x_; }
    double y() const { return y_; }
    Instant timestamp() const { return timestamp_; }
    TimeNotation timestampNotation() const {
        return (flags_ & kUtcTimestamp) != 0U ? TimeNotation::utc : TimeNotation::local;
    }
    double pressure() const { return pressure_; }
    bool pressureAvailable() const { return pressureAvailable_; }
    InputDeviceKind deviceKind() const { return deviceKind_; }
    std::optional<double> tiltX() const { return optional(kTiltX, tiltX_); }
    std::optional<double> tiltY() const { return optional(kTiltY, tiltY_); }
    std::optional<double> azimuth() const { return optional(kAzimuth, azimuth_); }

    // Whole microseconds since the Unix epoch; negative before it.
    std::int64_t timestampMicros() const { return epochMicros(timestamp_); }

    // The same sample at another position; every other field is kept.
    InkInputSample withPosition(double x, double y) const;

  private:
    // A stroke holds hundreds of samples and a board thousands of strokes, so the optional
    // angles are kept as plain doubles with presence bits rather than three std::optionals, and
    // the time's notation takes a bit beside them.
    static constexpr std::uint8_t kTiltX = 1U;
    static constexpr std::uint8_t kTiltY = 2U;
    static constexpr std::uint8_t kAzimuth = 4U;
    static constexpr std::uint8_t kUtcTimestamp = 8U;

    std::optional<double> optional(std::uint8_t bit, double value) const {
        return (flags_ & bit) != 0U ? std::optional<double>(value) : std::nullopt;
    }

    std::int64_t pointerId_;
    double x_;
    double y_;
    Instant timestamp_;
    double pressure_;
    double tiltX_;
    double tiltY_;
    double azimuth_;
    bool pressureAvailable_;
    InputDeviceKind deviceKind_;
    std::uint8_t flags_;
};

}  // namespace corvane
