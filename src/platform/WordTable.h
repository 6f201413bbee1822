#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace corvane {

// The names under which the values of an enumeration travel on the channels. Lookups are
// linear: the lists hold a handful of words, and a table in declaration order reads as the
// contract it is.
template <class E, std::size_t N>
class WordTable {
  public:
    constexpr explicit WordTable(std::array<std::pair<E, std::string_view>, N> words)
        : words_(words) {}

    constexpr std::string_view name(E value) const {
        for (const auto& [entry, word] : words_) {
            if (entry == value) {
                return word;
            }
        }
        return {};
    }

    // Exact, case-sensitive.
    constexpr std::optional<E> find(std::string_view name) const {
        for (const auto& [entry, word] : words_) {
            if (word == name) {
                return entry;
            }
        }
        return std::nullopt;
    }

    constexpr const auto& entries() const { return words_; }

  private:
    std::array<std::pair<E, std::string_view>, N> words_;
};

}  // namespace corvane
