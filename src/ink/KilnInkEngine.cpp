/*
 * Turns the native library into an ink engine, or into a fallback engine when any step of that
 * fails. Control runs from finding the library, through opening its bindings, to making the engine
 * handle, and an exception from any of these ends in one report and a degraded engine. Once made,
 * the engine passes samples and its handle to the bindings, and the frame call wraps the resulting
 * dabs.
 */
#include "ink/KilnInkEngine.h"

#include <exception>

#include "ink/DynamicKilnInkNativeBindings.h"
#include "ink/KilnInkExceptions.h"
#include "ink/ProcessedStrokeFrameBuilder.h"
#include "ink/VellumInkEngineFallback.h"

namespace corvane {

std::unique_ptr<InkEngine> KilnInkEngine::tryCreate(const InkEngineFallbackCallback& onFallback) {
    return tryCreate(onFallback, [] { return KilnInkDynamicLibraryResolver::resolveCurrent(); });
}

std::unique_ptr<InkEngine> KilnInkEngine::tryCreate(const InkEngineFallbackCallback& onFallback,
                                                    const ResolutionProvider& resolve) {
    // This reason stands for failures the two library handlers don't catch, such as a null engine
    // handle or an unreadable executable link.
    InkEngineFallbackReason reason = InkEngineFallbackReason::kilnInitializationFailed;
    std::string message;
    try {
        // The lookup runs inside the try block, so its errors lead to the fallback too. The two
        // library exceptions derive from std::exception and must be caught before it, or their
        // specific reasons would be lost.
        return create(DynamicKilnInkNativeBindings::open(resolve()));
    } catch (const KilnInkDynamicLibraryMissingException& error) {
        reason = InkEngineFallbackReason::kilnDynamicLibraryMissing;
        message = error.what();
    } catch (const KilnInkDynamicLibraryLoadException& error) {
        reason = InkEngineFallbackReason::kilnDynamicLibraryLoadFailed;
        message = error.what();
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "unknown error";
    }
    if (onFallback) {
        // The event must be built before the text is moved into the fallback's availability below.
        onFallback(InkEngineFallbackEvent(reason, 0, std::nullopt, std::nullopt, message));
    }
    return std::make_unique<VellumInkEngineFallback>(
        InkEngineAvailability::degraded(std::move(message)));
}

std::unique_ptr<KilnInkEngine> KilnInkEngine::create(
    std::shared_ptr<const KilnInkNativeBindings> bindings) {
    void* engine = bindings->createEngine();
    if (engine == nullptr) {
        throw KilnInkException("Kiln ink engine create returned null.");
    }
    // The constructor is private, so std::make_unique cannot reach it. The handle's deleter holds
    // its own share of the bindings, which keeps them alive until destroyEngine has run.
    return std::unique_ptr<KilnInkEngine>(new KilnInkEngine(std::move(bindings), engine));
}

std::vector<ProcessedInkDab> KilnInkEngine::processPressurePen(
    std::span<const InkInputSample> samples, const PressurePenSettings& settings) const {
    return bindings_->processPressurePen(engine_.get(), samples, settings);
}

ProcessedStrokeFrame KilnInkEngine::processPressurePenFrame(const InkInputBatch& batch,
                                                            std::int64_t argbColor,
                                                            std::int64_t sequence,
                                                            const PressurePenSettings& settings,
                                                            const std::string& strokeId) const {
    return buildProcessedPressurePenFrame(argbColor, processPressurePen(batch.samples(), settings),
                                          sequence, settings, strokeId);
}

}  // namespace corvane
