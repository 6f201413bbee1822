#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "board/Instant.h"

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
    // whether the device reported a real value for this sample.
    InkInputSample(std::int64_t pointerId, double x, double y, Instant timestamp, double pressure,
                   bool pressureAvailable, InputDeviceKind deviceKind,
                   std::optional<double> tiltX = std::nullopt,
                   std::optional<double> tiltY = std::nullopt,
                   std::optional<double> azimuth = std::nullopt)
        : pointerId_(pointerId),
          x_(x),
          y_(y),
          timestamp_(timestamp),
          pressure_(pressure),
          pressureAvailable_(pressureAvailable),
          deviceKind_(deviceKind),
          tiltX_(tiltX),
          tiltY_(tiltY),
          azimuth_(azimuth) {}

    // The pointer or contact that produced the sample (0 where the source has none).
    std::int64_t pointerId() const { return pointerId_; }
    double x() const { return x_; }
    double y() const { return y_; }
    Instant timestamp() const { return timestamp_; }
    double pressure() const { return pressure_; }
    bool pressureAvailable() const { return pressureAvailable_; }
    InputDeviceKind deviceKind() const { return deviceKind_; }
    std::optional<double> tiltX() const { return tiltX_; }
    std::optional<double> tiltY() const { return tiltY_; }
    std::optional<double> azimuth() const { return azimuth_; }

    // Whole microseconds since the Unix epoch; negative before it.
    std::int64_t timestampMicros() const { return epochMicros(timestamp_); }

    // The same sample at another position; every other field is kept.
    InkInputSample withPosition(double x, double y) const;

  private:
    std::int64_t pointerId_;
    double x_;
    double y_;
    Instant timestamp_;
    double pressure_;
    bool pressureAvailable_;
    InputDeviceKind deviceKind_;
    std::optional<double> tiltX_;
    std::optional<double> tiltY_;
    std::optional<double> azimuth_;
};

}  // namespace corvane
