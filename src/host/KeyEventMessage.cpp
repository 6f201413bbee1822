/*
 * Turns a key event into the map sent to the App, copying each field unchanged, zeros included.
 */
#include "host/KeyEventMessage.h"

namespace corvane {

toolkit::Map KeyEventMessage::toMap() const {
    return toolkit::Map{{"type", type},
                        {"keyCode", keyCode},
                        {"modifierFlags", modifierFlags},
                        {"subscription", subscription},
                        {"registration", registration}};
}

}  // namespace corvane
