#pragma once

#include <cstdint>
#include <string>

#include "toolkit/messaging/Value.h"

namespace corvane {

// One key event for the App: a hotkey ("hotkey:" and the action), the hold key going down or up
// ("poll:keyDown", "poll:keyUp") or a key that matched nothing ("eventTap:unmapped").
struct KeyEventMessage {
    std::string type;
    std::int64_t keyCode = 0;
    std::int64_t modifierFlags = 0;
    // The subscription in force when the event was made, 0 without one.
    std::int64_t subscription = 0;
    // The matching binding's registration number, 0 when none.
    std::int64_t registration = 0;

    bool operator==(const KeyEventMessage&) const = default;

    // The five-entry map the channel carries, in this order: "type", "keyCode",
    // "modifierFlags", "subscription", "registration".
    toolkit::Map toMap() const;
};

}  // namespace corvane
