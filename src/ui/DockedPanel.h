#pragma once

#include <cstdint>

namespace corvane {

// The panel docked under the toolbar; at most one at a time.
enum class DockedPanel : std::uint8_t { settings, displays };

}  // namespace corvane
