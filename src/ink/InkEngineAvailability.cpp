/*
 * Gives each availability state its written name; a value outside the enumeration reads as
 * "degraded", so it never passes for available.
 */
#include "ink/InkEngineAvailability.h"

namespace corvane {

std::string_view inkEngineAvailabilityStateName(InkEngineAvailabilityState state) {
    switch (state) {
        case InkEngineAvailabilityState::available:
            return "available";
        case InkEngineAvailabilityState::degraded:
            return "degraded";
    }
    return "degraded";
}

}  // namespace corvane
