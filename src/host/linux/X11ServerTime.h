#pragma once

#include <cstdint>
#include <optional>

namespace corvane::host {

// X server time stamps are milliseconds in 32 bits and wrap every 49.7 days; the hotkey engine
// compares times across that point, so they become seconds on a line that keeps rising. A stamp
// is placed within half the range of the latest one, before or after it.
class X11ServerTime {
  public:
    double seconds(std::uint32_t stamp);

  private:
    std::optional<std::int64_t> latest_;
};

}  // namespace corvane::host
