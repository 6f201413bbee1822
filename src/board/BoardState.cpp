/*
 * Translates board enum values to fixed names, and background names back to values by searching
 * the same name function, so the two directions can't drift apart.
 */
#include "board/BoardState.h"

namespace corvane {

std::string_view interactionModeName(InteractionMode mode) {
    switch (mode) {
        case InteractionMode::idle:
            return "idle";
        case InteractionMode::pointer:
            return "pointer";
        case InteractionMode::temporaryAnnotating:
            return "temporaryAnnotating";
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return "idle";
}

std::string_view boardBackgroundModeName(BoardBackgroundMode mode) {
    switch (mode) {
        case BoardBackgroundMode::transparent:
            return "transparent";
        case BoardBackgroundMode::whiteboard:
            return "whiteboard";
        case BoardBackgroundMode::blackboard:
            return "blackboard";
    }
    return "transparent";
}

std::optional<BoardBackgroundMode> boardBackgroundModeFromName(std::string_view name) {
    // A new background mode must also join this array, or its name will not be found.
    for (const BoardBackgroundMode mode : kAllBoardBackgroundModes) {
        if (boardBackgroundModeName(mode) == name) {
            return mode;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
