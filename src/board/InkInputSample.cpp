/*
 * Maps input device kinds to names and back through one shared name function, and makes moved
 * copies of samples.
 */
#include "board/InkInputSample.h"

namespace corvane {

std::string_view inputDeviceKindName(InputDeviceKind kind) {
    switch (kind) {
        case InputDeviceKind::mouse:
            return "mouse";
        case InputDeviceKind::pen:
            return "pen";
        case InputDeviceKind::touch:
            return "touch";
    }
    return "mouse";
}

std::optional<InputDeviceKind> inputDeviceKindFromName(std::string_view name) {
    for (const InputDeviceKind kind : kAllInputDeviceKinds) {
        if (inputDeviceKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

InkInputSample InkInputSample::withPosition(double x, double y) const {
    // Copying the whole object keeps the presence bits in flags_, so an angle that was absent
    // stays absent.
    InkInputSample moved = *this;
    moved.x_ = x;
    moved.y_ = y;
    return moved;
}

}  // namespace corvane
