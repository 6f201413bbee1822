#include "host/linux/X11ServerTime.h"

namespace corvane::host {

double X11ServerTime::seconds(std::uint32_t stamp) {
    std::int64_t millis = stamp;
    if (latest_) {
        // The difference modulo 2^32, read as signed: a small step either way across the wrap.
        const auto step = static_cast<std::int32_t>(stamp - static_cast<std::uint32_t>(*latest_));
        millis = *latest_ + step;
    }
    if (!latest_ || millis > *latest_) {
        latest_ = millis;
    }
    return static_cast<double>(millis) / 1000.0;
}

}  // namespace corvane::host
