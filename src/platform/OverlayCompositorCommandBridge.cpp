/*
 * Tests each frame command for emptiness and for the serializable interface before asking for its
 * map, so a list comes back only when every command was written.
 */
#include "platform/OverlayCompositorCommandBridge.h"

#include <stdexcept>

namespace corvane {

toolkit::List OverlayCompositorCommandBridge::serialize(
    const OverlayCompositorCommandList& commands) {
    toolkit::List maps;
    maps.reserve(commands.size());
    for (const auto& command : commands) {
        if (!command) {
            throw std::invalid_argument("Overlay compositor commands must not be empty.");
        }
        maps.emplace_back(serializeOne(*command));
    }
    return maps;
}

toolkit::Map OverlayCompositorCommandBridge::serializeOne(const OverlayCompositorCommand& command) {
    // The pointer form of dynamic_cast yields null on a mismatch, which lets the message below
    // replace a std::bad_cast.
    const auto* serializable = dynamic_cast<const OverlayCompositorSerializableCommand*>(&command);
    if (serializable == nullptr) {
        throw std::invalid_argument(
            "Overlay compositor commands must be serializable before native submit.");
    }
    return serializable->toJsonMap();
}

}  // namespace corvane
