#pragma once

#include <memory>

#include "corvane_ink.h"
#include "ink/KilnInkDynamicLibraryResolver.h"
#include "ink/KilnInkNativeBindings.h"

namespace corvane {

// The bindings over the pen-dynamics library opened at run time: the four C functions looked up
// by name, the samples and settings written into the library's records and the dabs copied back.
// The library is opened once and never closed, so the bound functions stay valid for the life of
// the process.
class DynamicKilnInkNativeBindings final : public KilnInkNativeBindings {
  public:
    // Opens the library at the resolution's path (immediate binding, local symbols) and binds it.
    // Throws KilnInkDynamicLibraryMissingException when a bare file name does not load,
    // KilnInkDynamicLibraryLoadException when a found file does not, and std::runtime_error with
    // the loader's text when one of the four functions is missing.
    static std::shared_ptr<const DynamicKilnInkNativeBindings> open(
        const KilnInkDynamicLibraryResolution& resolution);

    // Looks the four functions up in this order: engine create, engine destroy, process, batch
    // destroy. Throws std::runtime_error with the loader's text for the first one missing.
    explicit DynamicKilnInkNativeBindings(void* library);

    void* createEngine() const override;
    void destroyEngine(void* engine) const override;
    // One library call over records the binding owns for the call only; the library's dab array
    // is handed back exactly once, whether the call succeeds, fails or returns nothing.
    std::vector<ProcessedInkDab> processPressurePen(
        void* engine, std::span<const InkInputSample> samples,
        const PressurePenSettings& settings) const override;

  private:
    corvane_ink_engine_create_fn create_;
    corvane_ink_engine_destroy_fn destroy_;
    corvane_ink_process_pressure_pen_fn process_;
    corvane_ink_dab_batch_destroy_fn destroyBatch_;
};

}  // namespace corvane
