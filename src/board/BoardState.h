#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// Whether the board is shown. A hidden board shows nothing and takes no input.
enum class BoardVisibility : std::uint8_t { visible, hidden };

// How the board takes input.
enum class InteractionMode : std::uint8_t {
    idle,                 // the visible board draws with the current tool
    pointer,              // click-through: clicks reach the applications underneath
    temporaryAnnotating,  // draws only while the hold key is held
};

// Whether the board may take input at all; only `normal` allows pointer mode and temporary
// annotating, the others are kinds of degraded operation.
enum class AvailabilityState : std::uint8_t {
    normal,
    permissionBlocked,
    hotkeyUnavailable,
    suspended
};

// The painted background. The underlying value is the index the settings file stores; session
// files store the name.
enum class BoardBackgroundMode : std::uint8_t { transparent = 0, whiteboard = 1, blackboard = 2 };

inline constexpr std::array<BoardBackgroundMode, 3> kAllBoardBackgroundModes = {
    BoardBackgroundMode::transparent, BoardBackgroundMode::whiteboard,
    BoardBackgroundMode::blackboard};

// Names for diagnostics ("idle", "pointer", "temporaryAnnotating").
std::string_view interactionModeName(InteractionMode mode);

// "transparent", "whiteboard" or "blackboard".
std::string_view boardBackgroundModeName(BoardBackgroundMode mode);
// The mode with exactly that name (case-sensitive), or none.
std::optional<BoardBackgroundMode> boardBackgroundModeFromName(std::string_view name);

// The three state values of a board, bundled; remembered by the runtime before a host
// interaction. No value equality.
class BoardState {
  public:
    constexpr BoardState(BoardVisibility visibility, InteractionMode interactionMode,
                         AvailabilityState availability)
        : visibility_(visibility), interactionMode_(interactionMode), availability_(availability) {}

    constexpr BoardVisibility visibility() const { return visibility_; }
    constexpr InteractionMode interactionMode() const { return interactionMode_; }
    constexpr AvailabilityState availability() const { return availability_; }

  private:
    BoardVisibility visibility_;
    InteractionMode interactionMode_;
    AvailabilityState availability_;
};

}  // namespace corvane
