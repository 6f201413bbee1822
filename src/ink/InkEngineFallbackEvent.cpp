/*
 * Turns a fallback event into named diagnostic properties, with the reason written as text through
 * the name function.
 */
#include "ink/InkEngineFallbackEvent.h"

namespace corvane {

std::string_view inkEngineFallbackReasonName(InkEngineFallbackReason reason) {
    switch (reason) {
        case InkEngineFallbackReason::kilnDisabled:
            return "kilnDisabled";
        case InkEngineFallbackReason::kilnInitializationFailed:
            return "kilnInitializationFailed";
        case InkEngineFallbackReason::kilnDynamicLibraryMissing:
            return "kilnDynamicLibraryMissing";
        case InkEngineFallbackReason::kilnDynamicLibraryLoadFailed:
            return "kilnDynamicLibraryLoadFailed";
        case InkEngineFallbackReason::kilnProcessingFailed:
            return "kilnProcessingFailed";
    }
    // Reached only by a value outside the enumeration, which then reads as a processing failure.
    return "kilnProcessingFailed";
}

// Properties keep their insertion order. Reason and sample count are present even when the count
// is 0, while an unset optional or empty message leaves its key out: an event with neither
// optional and no message yields two entries.
nlohmann::ordered_json::object_t InkEngineFallbackEvent::toDiagnosticProperties() const {
    nlohmann::ordered_json::object_t properties;
    properties.emplace("reason", std::string(inkEngineFallbackReasonName(reason_)));
    properties.emplace("sampleCount", sampleCount_);
    if (coordinateSpace_) {
        properties.emplace("coordinateSpace",
                           std::string(inkSampleCoordinateSpaceName(*coordinateSpace_)));
    }
    if (elapsedMicros_) {
        properties.emplace("elapsedMicros", *elapsedMicros_);
    }
    if (!message_.empty()) {
        properties.emplace("message", message_);
    }
    return properties;
}

}  // namespace corvane
