/*
 * Exercises the engine that calls the ink library through functions looked up at run time, both
 * against fake libraries that record what they receive and against the real one. Creation gives
 * either a working engine or one fallback event with a degraded fallback engine; after that, a
 * refused call throws, and the application pipeline turns the exception into an event and fallback
 * dabs. Tests and binding share one loaded copy of the counting fake, so its counters and scripted
 * status act on both sides, and a FakeLibrary has to be built before the calls it is to count.
 */
#include <dlfcn.h>

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/TestItems.h"
#include "corvane_ink.h"
#include "ink/ApplicationInkEngine.h"
#include "ink/InkTestStrokes.h"
#include "ink/KilnInkEngine.h"
#include "ink/KilnInkExceptions.h"
#include "ink/VellumInkEngineFallback.h"
#include "support/ScratchFolder.h"

namespace corvane {
namespace {

using testing::at;
using testing::handwritingStroke;
using testing::nativeOptions;
using testing::nativeRecords;
using testing::pressureSampleAt;
using testing::ScratchFolder;
using testing::tunedSettings;
using testing::writeText;

KilnInkDynamicLibraryResolution besideTheApplication(const std::string& path) {
    return {path, "libcorvane_ink.so", KilnInkDynamicLibrarySource::appBundleFrameworks};
}

// The test hooks of a fake library, reached through the same loaded copy the binding uses.
class FakeLibrary {
  public:
    // The counters live in the library, not in this object, so a copy still loaded from an earlier
    // test would bring its counts along; the reset starts from zero. RTLD_LOCAL keeps the symbols
    // of one library from satisfying lookups in another, which matters because several libraries
    // here export the same names.
    explicit FakeLibrary(const char* path) : handle_(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            throw std::runtime_error(::dlerror());
        }
        call<void (*)()>("fake_ink_reset")();
    }

    void script(std::int32_t status, bool keepDabs = false) {
        call<void (*)(std::int32_t, int)>("fake_ink_script")(status, keepDabs ? 1 : 0);
    }
    int processCalls() { return call<int (*)()>("fake_ink_process_calls")(); }
    int batchDestroyCalls() { return call<int (*)()>("fake_ink_batch_destroy_calls")(); }
    std::size_t lastCount() { return call<std::size_t (*)()>("fake_ink_last_count")(); }
    NativeInkInputSample firstSample() {
        // Returned by value, so the caller's record no longer depends on the library's storage.
        return *call<const NativeInkInputSample* (*)()>("fake_ink_first_sample")();
    }
    NativePressurePenOptions lastOptions() {
        return *call<const NativePressurePenOptions* (*)()>("fake_ink_last_options")();
    }

  private:
    template <class Function>
    Function call(const char* name) {
        // Gives back the function itself, not its result, hence the second pair of parentheses at
        // the callers. The type argument has to match the hook's real signature, since nothing
        // checks it here.
        void* symbol = ::dlsym(handle_, name);
        if (symbol == nullptr) {
            throw std::runtime_error(name);
        }
        Function function = nullptr;
        // dlsym returns an object pointer, and C++ does not promise a cast from that to a function
        // pointer. Copying the bytes avoids the cast and relies on both kinds of pointer having
        // the same size, as they do on POSIX systems.
        std::memcpy(&function, &symbol, sizeof function);
        return function;
    }

    void* handle_;
};

struct Attempt {
    std::unique_ptr<InkEngine> engine;
    std::vector<InkEngineFallbackEvent> events;
};

Attempt tryCreate(const KilnInkEngine::ResolutionProvider& resolve) {
    Attempt attempt;
    attempt.engine = KilnInkEngine::tryCreate(
        [&](const InkEngineFallbackEvent& event) { attempt.events.push_back(event); }, resolve);
    return attempt;
}

std::unique_ptr<InkEngine> countingEngine() {
    Attempt attempt = tryCreate([] { return besideTheApplication(CORVANE_FAKE_INK_COUNTING); });
    // Without this check a library that failed to load would go unnoticed, since tryCreate then
    // still returns an engine, the fallback, and the tests would measure that one.
    if (!attempt.events.empty()) {
        throw std::runtime_error(attempt.events.front().message());
    }
    // The move is spelled out because a member of a local object is not moved implicitly on
    // return, and a unique_ptr cannot be copied.
    return std::move(attempt.engine);
}

TEST(KilnInkEngineTest, EveryFailureToLoadGivesOneEventAndADegradedFallback) {
    ScratchFolder folder;
    // The file exists but cannot be loaded, which has to be told apart from a file that is
    // missing: the two cases expect different reasons.
    writeText(folder / "libcorvane_ink.so", "this is text, not a library");
    const std::string textFile = (folder / "libcorvane_ink.so").string();
    struct Case {
        const char* name;
        KilnInkEngine::ResolutionProvider resolve;
        InkEngineFallbackReason reason;
        std::string messageStart;
        std::string messagePart;
    };
    // The cases fail at successive points: finding the file, loading it, looking up its functions,
    // creating the engine, and, in the last one, already while resolving the path. The loader's
    // own wording varies, so only the start of the message and one part of it are fixed; an empty
    // string leaves that check open.
    const Case cases[] = {
        {"missing through the search path",
         [] {
             return KilnInkDynamicLibraryResolution{
                 "libcorvane_ink_absent.so", "libcorvane_ink.so",
                 KilnInkDynamicLibrarySource::dynamicLoaderSearchPath};
         },
         InkEngineFallbackReason::kilnDynamicLibraryMissing,
         "KilnInkDynamicLibraryMissingException: libcorvane_ink_absent.so (", "absent"},
        {"a file that is not a library", [&] { return besideTheApplication(textFile); },
         InkEngineFallbackReason::kilnDynamicLibraryLoadFailed,
         "KilnInkDynamicLibraryLoadException: " + textFile + " (", "libcorvane_ink.so"},
        {"a library without the engine destroy function",
         [] { return besideTheApplication(CORVANE_FAKE_INK_WITHOUT_DESTROY); },
         InkEngineFallbackReason::kilnInitializationFailed, "", "corvane_ink_engine_destroy"},
        {"an engine create that returns null",
         [] { return besideTheApplication(CORVANE_FAKE_INK_CREATE_NULL); },
         InkEngineFallbackReason::kilnInitializationFailed,
         "KilnInkException: Kiln ink engine create returned null.", ""},
        {"an executable path that cannot be resolved",
         []() -> KilnInkDynamicLibraryResolution { throw std::runtime_error("no /proc here"); },
         InkEngineFallbackReason::kilnInitializationFailed, "no /proc here", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Attempt attempt = tryCreate(c.resolve);
        // Fatal on purpose, because front() on an empty list is undefined.
        ASSERT_EQ(attempt.events.size(), 1u);
        const InkEngineFallbackEvent& event = attempt.events.front();
        EXPECT_EQ(event.reason(), c.reason);
        // A failure to load belongs to no batch of samples, so the event has neither a count, a
        // coordinate space nor a duration.
        EXPECT_EQ(event.sampleCount(), 0);
        EXPECT_FALSE(event.coordinateSpace().has_value());
        EXPECT_FALSE(event.elapsedMicros().has_value());
        // rfind with position 0 can match only at the very start, which makes it a test for a
        // prefix.
        EXPECT_EQ(event.message().rfind(c.messageStart, 0), 0u) << event.message();
        EXPECT_NE(event.message().find(c.messagePart), std::string::npos) << event.message();
        ASSERT_NE(dynamic_cast<const VellumInkEngineFallback*>(attempt.engine.get()), nullptr);
        EXPECT_EQ(attempt.engine->availability(), InkEngineAvailability::degraded(event.message()));
    }
}

TEST(KilnInkEngineTest, DabsComeBackAndEachBatchIsReturnedExactlyOnce) {
    FakeLibrary fake(CORVANE_FAKE_INK_COUNTING);
    const std::unique_ptr<InkEngine> engine = countingEngine();
    EXPECT_EQ(engine->availability(), InkEngineAvailability::available());
    PressurePenSettings settings;
    settings.maxRadius = 3.0;
    settings.opacity = 0.5;

    const std::vector samples = {pressureSampleAt(1.25, 2.5, 0.5, at(0)),
                                 pressureSampleAt(3, 4, 0.5, at(10))};
    const auto dabs = engine->processPressurePen(samples, settings);
    ASSERT_EQ(dabs.size(), 2u);
    EXPECT_EQ(dabs[0].x, 1.25);
    EXPECT_EQ(dabs[0].y, 2.5);
    // The radius and the opacity are the maxRadius and opacity set above, coming back through the
    // library. The values compared here have exact single precision forms, so no tolerance is
    // needed.
    EXPECT_EQ(dabs[1].radius, 3.0);
    EXPECT_EQ(dabs[1].opacity, 0.5);
    EXPECT_EQ(dabs[1].velocity, 1.0);
    EXPECT_EQ(dabs[1].aspectRatio, 1.5);
    EXPECT_EQ(fake.processCalls(), 1);
    EXPECT_EQ(fake.batchDestroyCalls(), 1);

    // No samples: still one call and one batch handed back, and no dabs.
    EXPECT_TRUE(engine->processPressurePen({}, settings).empty());
    EXPECT_EQ(fake.lastCount(), 0u);
    EXPECT_EQ(fake.processCalls(), 2);
    EXPECT_EQ(fake.batchDestroyCalls(), 2);

    // The frame call goes through the library as well and owes it one more batch, the third.
    const auto frame =
        engine->processPressurePenFrame(InkInputBatch(samples), 0xFF00FF00, 9, settings, "k");
    EXPECT_EQ(frame.commands().front().dabs().size(), 2u);
    EXPECT_EQ(frame.sequence(), 9);
    EXPECT_EQ(fake.batchDestroyCalls(), 3);
}

TEST(KilnInkEngineTest, RefusalsThrowWithTheStatusAndStillReturnTheBatchOnce) {
    FakeLibrary fake(CORVANE_FAKE_INK_COUNTING);
    const std::unique_ptr<InkEngine> engine = countingEngine();
    const std::vector samples = {pressureSampleAt(0, 0, 1.0)};
    int expectedDestroyCalls = 0;
    // Three statuses, each with the flag off and on, make six refusals, and each must raise the
    // destroy count by exactly one. No increase would be a leaked batch, an increase of two a
    // batch freed twice.
    for (const std::int32_t status : {5, 6, 2}) {
        for (const bool keepDabs : {false, true}) {
            SCOPED_TRACE(status);
            fake.script(status, keepDabs);
            try {
                (void)engine->processPressurePen(samples, {});
                ADD_FAILURE() << "no exception";
            } catch (const KilnInkException& error) {
                EXPECT_EQ(error.message(),
                          "Kiln pressure pen failed with status " + std::to_string(status) + ".");
                // what() puts the type name before the text and message() leaves it out; fallback
                // events carry the longer form.
                EXPECT_EQ(std::string(error.what()), "KilnInkException: " + error.message());
            }
            EXPECT_EQ(fake.batchDestroyCalls(), ++expectedDestroyCalls);
        }
    }
}

TEST(KilnInkEngineTest, SamplesAndSettingsAreWrittenIntoTheLibraryRecords) {
    FakeLibrary fake(CORVANE_FAKE_INK_COUNTING);
    const std::unique_ptr<InkEngine> engine = countingEngine();
    const std::vector samples = {InkInputSample(42, 1.5, -2.5, at(-7), 0.25, true,
                                                InputDeviceKind::touch, 0.75, std::nullopt, 1.25)};
    PressurePenSettings settings;
    settings.brushKind = BrushKind::dryBrush;
    settings.minRadius = 1.0;
    // Expected to arrive as infinity, neither clamped to the largest float nor refused.
    settings.maxRadius = 1e300;  // beyond single precision
    settings.opacity = 0.5;
    settings.smoothing = 0.25;
    settings.resampleSpacing = 1.0;
    settings.pressureGamma = 2.0;
    settings.startTaper = 0.1;
    settings.endTaper = 0.2;
    settings.velocityOpacity = 0.3;
    settings.footprintAspectRatio = 1.4;
    settings.rotationDegrees = -30.0;
    settings.hardness = 0.6;
    settings.grain = std::numeric_limits<double>::quiet_NaN();
    (void)engine->processPressurePen(samples, settings);

    const NativeInkInputSample record = fake.firstSample();
    EXPECT_EQ(record.x, 1.5);
    EXPECT_EQ(record.y, -2.5);
    EXPECT_EQ(record.pointerId, 42);
    // The signed time is passed on by its bits: -7 becomes 2^64 - 7, that is 18446744073709551609.
    EXPECT_EQ(record.timestampMicros, static_cast<std::uint64_t>(-7));
    EXPECT_EQ(record.pressure, 0.25f);
    EXPECT_EQ(record.pressureAvailable, 1);
    EXPECT_EQ(record.tiltAvailable, 0);  // tiltY is missing
    EXPECT_EQ(record.tiltX, 0.75f);      // written all the same
    EXPECT_EQ(record.tiltY, 0.0f);
    EXPECT_EQ(record.azimuthAvailable, 1);
    EXPECT_EQ(record.azimuth, 1.25f);
    EXPECT_EQ(record.reserved, 0);
    // The device and brush kinds cross the boundary as plain numbers, so they are written out
    // here; a changed mapping on the C++ side then fails this test.
    EXPECT_EQ(record.deviceKind, 2);

    const NativePressurePenOptions options = fake.lastOptions();
    EXPECT_EQ(options.brushKind, 6);
    EXPECT_EQ(options.minRadius, 1.0f);
    EXPECT_EQ(options.maxRadius, std::numeric_limits<float>::infinity());
    EXPECT_EQ(options.opacity, 0.5f);
    EXPECT_EQ(options.smoothing, 0.25f);
    EXPECT_EQ(options.resampleSpacing, 1.0f);
    // The test sets no pressure range, and the library is to be given the full one from 0 to 1.
    EXPECT_EQ(options.pressureMin, 0.0f);
    EXPECT_EQ(options.pressureMax, 1.0f);
    EXPECT_EQ(options.pressureGamma, 2.0f);
    // 0.1 has no exact binary form, so the expected value must be the float literal: 0.1f widened
    // to double is about 0.1000000015 and would not equal the double 0.1.
    EXPECT_EQ(options.startTaper, 0.1f);
    EXPECT_EQ(options.endTaper, 0.2f);
    EXPECT_EQ(options.velocityOpacity, 0.3f);
    EXPECT_EQ(options.footprintAspectRatio, 1.4f);
    EXPECT_EQ(options.rotationDegrees, -30.0f);
    EXPECT_EQ(options.hardness, 0.6f);
    // NaN is unequal to itself, so EXPECT_EQ could not show that it came through.
    EXPECT_TRUE(std::isnan(options.grain));
}

TEST(KilnInkEngineTest, RealLibraryGivesTheDabsOfADirectCall) {
    std::vector<InkEngineFallbackEvent> events;
    const std::unique_ptr<InkEngine> engine = KilnInkEngine::tryCreate(
        [&](const InkEngineFallbackEvent& event) { events.push_back(event); });
    ASSERT_TRUE(events.empty()) << events.front().message();
    ASSERT_EQ(engine->availability(), InkEngineAvailability::available());

    void* library = ::dlopen(CORVANE_INK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    corvane_ink_process_pressure_pen_fn process = nullptr;
    corvane_ink_dab_batch_destroy_fn destroy = nullptr;
    void* symbol = ::dlsym(library, "corvane_ink_process_pressure_pen");
    std::memcpy(&process, &symbol, sizeof process);
    symbol = ::dlsym(library, "corvane_ink_dab_batch_destroy");
    std::memcpy(&destroy, &symbol, sizeof destroy);

    const std::vector<InkInputSample> samples = handwritingStroke(120);
    // The expected dabs come from calling the C function directly with the same samples and
    // settings, so whatever the binding loses or swaps on the way shows up as a difference.
    const std::vector<NativeInkInputSample> records = nativeRecords(samples);
    for (const BrushKind kind : kAllBrushKinds) {
        SCOPED_TRACE(brushKindName(kind));
        const PressurePenSettings settings = tunedSettings(kind);
        const auto dabs = engine->processPressurePen(samples, settings);

        NativeDabBatch batch{nullptr, 0};
        std::uint32_t handle = 1;  // the library only tests its handle against null
        ASSERT_EQ(process(&handle, records.data(), records.size(), nativeOptions(settings), &batch),
                  0);
        // The sizes have to agree before the loop, which indexes both lists with the batch's
        // count.
        ASSERT_EQ(dabs.size(), batch.count);
        for (std::size_t j = 0; j < batch.count; ++j) {
            const NativeInkDab& expected = batch.dabs[j];
            ASSERT_EQ(dabs[j].x, expected.x) << j;
            ASSERT_EQ(dabs[j].y, expected.y) << j;
            // Widening a float to double is exact, so these values can be compared without a
            // tolerance.
            ASSERT_EQ(dabs[j].radius, static_cast<double>(expected.radius)) << j;
            ASSERT_EQ(dabs[j].opacity, static_cast<double>(expected.opacity)) << j;
            ASSERT_EQ(dabs[j].velocity, static_cast<double>(expected.velocity)) << j;
            ASSERT_EQ(dabs[j].rotation, static_cast<double>(expected.rotation)) << j;
            ASSERT_EQ(dabs[j].aspectRatio, static_cast<double>(expected.aspectRatio)) << j;
            ASSERT_EQ(dabs[j].hardness, static_cast<double>(expected.hardness)) << j;
            ASSERT_EQ(dabs[j].grain, static_cast<double>(expected.grain)) << j;
        }
        // Only now, since the loop above reads the dabs straight from the batch's memory.
        destroy(batch);
    }
}

TEST(KilnInkEngineTest, RefusedBatchFallsBackThroughThePipelineWithTheLibraryStatus) {
    std::vector<InkEngineFallbackEvent> events;
    const InkEnginePipeline pipeline = buildApplicationInkEnginePipeline(
        {}, [&](const InkEngineFallbackEvent& event) { events.push_back(event); });
    EXPECT_EQ(pipeline.availability(), InkEngineAvailability::available());
    ASSERT_TRUE(events.empty());
    // A reported pressure above 1 makes the library refuse the whole batch.
    const std::vector samples = {pressureSampleAt(0, 0, 1.5, at(0)),
                                 pressureSampleAt(5, 0, 0.5, at(1))};
    // One bad sample costs the library's answer for the whole batch, so the fallback answers for
    // both samples and the event counts 2.
    const auto dabs = pipeline.processPressurePen(samples, {});
    ASSERT_EQ(dabs.size(), 2u);
    EXPECT_EQ(dabs[1].x, 5.0);  // the fallback's one dab per raw sample
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().reason(), InkEngineFallbackReason::kilnProcessingFailed);
    EXPECT_EQ(events.front().message(),
              "KilnInkException: Kiln pressure pen failed with status 5.");
    EXPECT_EQ(events.front().sampleCount(), 2);
}

}  // namespace
}  // namespace corvane
