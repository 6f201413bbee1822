/*
 * Binds four C functions of a library loaded at run time and runs strokes through them. open()
 * loads the library and the constructor resolves the functions, so an object exists only with all
 * four bound. processPressurePen then converts samples and settings to the library's
 * single-precision records, makes one call, and copies the returned dabs into values the caller
 * owns. Two scope guards cover that call: one hands the library's array back, the other trims the
 * record buffer. That buffer is the one piece of state kept between calls, separately for each
 * thread.
 */
#include "ink/DynamicKilnInkNativeBindings.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ink/KilnInkExceptions.h"

namespace corvane {

namespace {

// Reading dlerror() also clears it, so the text is fetched once and copied at once; the fallback
// serves when the loader has recorded nothing.
std::string loaderError(const char* fallback) {
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

template <class Function>
Function lookUp(void* library, const char* name) {
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) {
        throw std::runtime_error(loaderError((std::string("undefined symbol: ") + name).c_str()));
    }
    // The symbol's bits are copied because standard C++ does not guarantee a cast from an object
    // pointer to a function pointer; the assertion keeps the copy from truncating or overrunning.
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(symbol));
    std::memcpy(&function, &symbol, sizeof(function));
    return function;
}

// The records carry single-precision values; a double beyond the float range becomes an infinity
// of its sign rather than an undefined conversion.
float toFloat(double value) {
    // NaN fails both comparisons and reaches the final cast, where it stays NaN.
    constexpr auto kLargest = static_cast<double>(std::numeric_limits<float>::max());
    if (value > kLargest) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -kLargest) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// Records are reused between strokes, so each field must be assigned even when the sample lacks
// the value; a field added to the record but not here would carry data from an earlier stroke.
void writeSample(const InkInputSample& sample, NativeInkInputSample& record) {
    record.x = sample.x();
    record.y = sample.y();
    record.pointerId = sample.pointerId();
    // The library compares timestamps as unsigned values.
    record.timestampMicros = static_cast<std::uint64_t>(sample.timestampMicros());
    record.pressure = toFloat(sample.pressure());
    record.pressureAvailable = sample.pressureAvailable() ? 1 : 0;
    const auto tiltX = sample.tiltX();
    const auto tiltY = sample.tiltY();
    // Tilt counts as available only with both components. With tiltX 0.5 and no tiltY, the flag is
    // 0 while the record still holds 0.5 and 0.
    record.tiltAvailable = tiltX && tiltY ? 1 : 0;
    record.azimuthAvailable = sample.azimuth() ? 1 : 0;
    record.reserved = 0;
    record.deviceKind = static_cast<std::int32_t>(sample.deviceKind());
    record.tiltX = toFloat(tiltX.value_or(0.0));
    record.tiltY = toFloat(tiltY.value_or(0.0));
    record.azimuth = toFloat(sample.azimuth().value_or(0.0));
}

NativePressurePenOptions optionsFor(const PressurePenSettings& settings) {
    NativePressurePenOptions options{};
    options.minRadius = toFloat(settings.minRadius);
    options.maxRadius = toFloat(settings.maxRadius);
    options.opacity = toFloat(settings.opacity);
    options.smoothing = toFloat(settings.smoothing);
    options.resampleSpacing = toFloat(settings.resampleSpacing);
    options.pressureMin = toFloat(settings.pressureMin);
    options.pressureMax = toFloat(settings.pressureMax);
    options.pressureGamma = toFloat(settings.pressureGamma);
    // The enum's number crosses the library boundary unchanged, so renumbering the enumerators
    // changes which brush the library is asked for.
    options.brushKind = static_cast<std::int32_t>(settings.brushKind);
    options.startTaper = toFloat(settings.startTaper);
    options.endTaper = toFloat(settings.endTaper);
    options.velocityOpacity = toFloat(settings.velocityOpacity);
    options.footprintAspectRatio = toFloat(settings.footprintAspectRatio);
    options.rotationDegrees = toFloat(settings.rotationDegrees);
    options.hardness = toFloat(settings.hardness);
    options.grain = toFloat(settings.grain);
    return options;
}

// Hands the library's dab array back exactly once: when the dabs have been copied, or when the
// call failed or copying threw.
class DabBatchRelease {
  public:
    explicit DabBatchRelease(corvane_ink_dab_batch_destroy_fn destroy) : destroy_(destroy) {}
    ~DabBatchRelease() { release(); }
    DabBatchRelease(const DabBatchRelease&) = delete;
    DabBatchRelease& operator=(const DabBatchRelease&) = delete;

    NativeDabBatch* header() { return &batch_; }
    const NativeDabBatch& batch() const { return batch_; }

    // Runs explicitly on success and again from the destructor, where the flag makes it do
    // nothing. The flag is set before the call and the header is cleared after it, so batch() no
    // longer exposes the returned array. After a call that wrote no batch, destroy_ receives a
    // null array with count 0.
    void release() {
        if (released_) {
            return;
        }
        released_ = true;
        destroy_(batch_);
        batch_ = NativeDabBatch{nullptr, 0};
    }

  private:
    corvane_ink_dab_batch_destroy_fn destroy_;
    NativeDabBatch batch_{nullptr, 0};
    bool released_ = false;
};

// Keeps the reused record buffer from holding on to the memory of an unusually long stroke.
class ScratchLimit {
  public:
    static constexpr std::size_t kRetainedRecords = 16384;  // about 900 KiB

    explicit ScratchLimit(std::vector<NativeInkInputSample>& records) : records_(records) {}
    ~ScratchLimit() {
        // Capacity is tested because shrinking a vector's size keeps its memory; swapping with an
        // empty temporary gives it up. A stroke of 20000 samples exceeds 16384, so its buffer goes
        // and the next call allocates anew.
        if (records_.capacity() > kRetainedRecords) {
            std::vector<NativeInkInputSample>().swap(records_);
        }
    }
    ScratchLimit(const ScratchLimit&) = delete;
    ScratchLimit& operator=(const ScratchLimit&) = delete;

  private:
    std::vector<NativeInkInputSample>& records_;
};

}  // namespace

std::shared_ptr<const DynamicKilnInkNativeBindings> DynamicKilnInkNativeBindings::open(
    const KilnInkDynamicLibraryResolution& resolution) {
    ::dlerror();
    // Never closed: the engine handle and the bound functions live as long as the process.
    void* library = ::dlopen(resolution.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const std::string error = loaderError("the library could not be opened");
        // The source decides the exception type, not the loader's error: a library from the bundle
        // location reports a load failure, and one from any other source reports as missing.
        if (resolution.source == KilnInkDynamicLibrarySource::appBundleFrameworks) {
            throw KilnInkDynamicLibraryLoadException(resolution.path, error);
        }
        throw KilnInkDynamicLibraryMissingException(resolution.path, error);
    }
    return std::make_shared<const DynamicKilnInkNativeBindings>(library);
}

// Members initialize in the order the class declares them, so that order decides which missing
// function is reported first.
DynamicKilnInkNativeBindings::DynamicKilnInkNativeBindings(void* library)
    : create_(lookUp<corvane_ink_engine_create_fn>(library, "corvane_ink_engine_create")),
      destroy_(lookUp<corvane_ink_engine_destroy_fn>(library, "corvane_ink_engine_destroy")),
      process_(
          lookUp<corvane_ink_process_pressure_pen_fn>(library, "corvane_ink_process_pressure_pen")),
      destroyBatch_(
          lookUp<corvane_ink_dab_batch_destroy_fn>(library, "corvane_ink_dab_batch_destroy")) {}

void* DynamicKilnInkNativeBindings::createEngine() const {
    return create_();
}

void DynamicKilnInkNativeBindings::destroyEngine(void* engine) const {
    destroy_(engine);
}

std::vector<ProcessedInkDab> DynamicKilnInkNativeBindings::processPressurePen(
    void* engine, std::span<const InkInputSample> samples,
    const PressurePenSettings& settings) const {
    // One record buffer per thread, reused: allocating and freeing it on every call makes the
    // allocator hand the memory back to the system and fault it in again, which costs more than
    // the library call itself. writeSample sets every byte of a record.
    thread_local std::vector<NativeInkInputSample> records;
    records.resize(samples.size());
    // Created before the records are filled, so the buffer is also trimmed when a later step
    // throws.
    const ScratchLimit limit(records);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        writeSample(samples[i], records[i]);
    }
    DabBatchRelease release(destroyBatch_);
    const std::int32_t status =
        process_(engine, records.data(), records.size(), optionsFor(settings), release.header());
    // The status is checked before the batch is read; on failure the throw unwinds through the
    // guard, which hands back whatever the header holds.
    if (status != CORVANE_INK_STATUS_OK) {
        throw KilnInkException("Kiln pressure pen failed with status " + std::to_string(status) +
                               ".");
    }
    const NativeDabBatch& batch = release.batch();
    std::vector<ProcessedInkDab> dabs;
    dabs.reserve(batch.count);
    for (std::size_t j = 0; j < batch.count; ++j) {
        const NativeInkDab& dab = batch.dabs[j];
        dabs.push_back({dab.x, dab.y, static_cast<double>(dab.radius),
                        static_cast<double>(dab.opacity), static_cast<double>(dab.velocity),
                        static_cast<double>(dab.rotation), static_cast<double>(dab.aspectRatio),
                        static_cast<double>(dab.hardness), static_cast<double>(dab.grain)});
    }
    // Must follow the last read of the batch, which refers to the guard's own header and is
    // emptied here. The dabs are full copies by now, so they stay valid.
    release.release();
    return dabs;
}

}  // namespace corvane
