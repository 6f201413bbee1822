#pragma once

#include <cstddef>
#include <functional>

namespace corvane {

// Combines the hashes of the fields of a settings value, in order.
class SettingsHash {
  public:
    template <class T>
    SettingsHash& add(const T& field) {
        addHash(std::hash<T>{}(field));
        return *this;
    }
    SettingsHash& addHash(std::size_t fieldHash) {
        value_ ^= fieldHash + 0x9E3779B97F4A7C15ull + (value_ << 6) + (value_ >> 2);
        return *this;
    }
    std::size_t value() const { return value_; }

  private:
    std::size_t value_ = 0;
};

}  // namespace corvane
