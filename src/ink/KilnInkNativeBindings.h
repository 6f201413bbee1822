#pragma once

#include <span>
#include <vector>

#include "board/InkInputSample.h"
#include "ink/PressurePenSettings.h"
#include "ink/ProcessedInkDab.h"

namespace corvane {

// The pen-dynamics library's functions as the library engine uses them; the test seam between
// the engine and the loaded library.
class KilnInkNativeBindings {
  public:
    virtual ~KilnInkNativeBindings() = default;

    // A new engine handle; null when the library could not make one.
    virtual void* createEngine() const = 0;
    // Releases a handle from createEngine; null is ignored.
    virtual void destroyEngine(void* engine) const = 0;
    // The dabs of one stroke; throws KilnInkException when the library refuses the call.
    virtual std::vector<ProcessedInkDab> processPressurePen(
        void* engine, std::span<const InkInputSample> samples,
        const PressurePenSettings& settings) const = 0;

  protected:
    KilnInkNativeBindings() = default;
    KilnInkNativeBindings(const KilnInkNativeBindings&) = default;
    KilnInkNativeBindings& operator=(const KilnInkNativeBindings&) = default;
};

}  // namespace corvane
