#pragma once

#include <functional>
#include <memory>

#include "ink/InkEngine.h"
#include "ink/InkEngineFallbackEvent.h"
#include "ink/KilnInkDynamicLibraryResolver.h"
#include "ink/KilnInkNativeBindings.h"

namespace corvane {

// The ink engine of the pen-dynamics library: every operation is one synchronous library call.
// Its engine handle is made once and released with the engine; the library stays open for the
// life of the process.
class KilnInkEngine final : public InkEngine {
  public:
    using ResolutionProvider = std::function<KilnInkDynamicLibraryResolution()>;

    // The runtime's engine factory: resolves the library beside the running executable, opens
    // and binds it and makes an engine. Never throws: any failure is reported once to onFallback
    // (reason by the error's kind, no samples, the error's text form, no coordinate space and no
    // elapsed time) and a fallback engine, degraded with that text, is returned instead.
    static std::unique_ptr<InkEngine> tryCreate(const InkEngineFallbackCallback& onFallback);
    // The same with another way of finding the library (tests, tools).
    static std::unique_ptr<InkEngine> tryCreate(const InkEngineFallbackCallback& onFallback,
                                                const ResolutionProvider& resolve);

    // An engine over the bindings; throws KilnInkException("Kiln ink engine create returned
    // null.") when the library gives no handle.
    static std::unique_ptr<KilnInkEngine> create(
        std::shared_ptr<const KilnInkNativeBindings> bindings);

    // Always available, without a message.
    InkEngineAvailability availability() const override {
        return InkEngineAvailability::available();
    }
    std::vector<ProcessedInkDab> processPressurePen(
        std::span<const InkInputSample> samples,
        const PressurePenSettings& settings) const override;
    ProcessedStrokeFrame processPressurePenFrame(const InkInputBatch& batch, std::int64_t argbColor,
                                                 std::int64_t sequence,
                                                 const PressurePenSettings& settings,
                                                 const std::string& strokeId) const override;

  private:
    struct HandleRelease {
        std::shared_ptr<const KilnInkNativeBindings> bindings;
        void operator()(void* engine) const { bindings->destroyEngine(engine); }
    };

    KilnInkEngine(std::shared_ptr<const KilnInkNativeBindings> bindings, void* engine)
        : bindings_(bindings), engine_(engine, HandleRelease{std::move(bindings)}) {}

    std::shared_ptr<const KilnInkNativeBindings> bindings_;
    std::unique_ptr<void, HandleRelease> engine_;
};

}  // namespace corvane
