/*
 * libcorvane_ink: pen dynamics behind a four-function C interface.
 *
 * One call turns a batch of pen samples and one record of brush options into an array of brush
 * dabs. The library keeps no state between calls, never logs and reports every refusal through
 * the status code alone; all four functions are re-entrant.
 *
 * Ownership:
 * - The caller owns the sample array (`count` consecutive readable records), the options (copied
 *   by the call) and the batch header.
 * - After a call that returned CORVANE_INK_STATUS_OK the library owns `out->dabs`: read the
 *   `out->count` dabs, then hand the batch, exactly as filled, to corvane_ink_dab_batch_destroy
 *   once. The array is one allocation of exactly `count` dabs.
 * - An empty result (count 0) carries a non-null `dabs` value that addresses no storage; it must
 *   not be dereferenced, and destroying that batch does nothing.
 * - Every failure after the engine and `out` checks leaves `out` as (NULL, 0), so destroying the
 *   batch after a failure releases nothing.
 *
 * Option values that are not finite are accepted: where a value is clamped into a range, a value
 * that is not a number counts as the lowest value of that range, and infinities are clamped like
 * any other number. Dab fields that no clamp bounds (a radius or rotation from an infinite
 * option) may then be infinite or not a number, but positions are never made non-finite by them
 * and the process is never ended.
 */
#ifndef CORVANE_INK_H
#define CORVANE_INK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define CORVANE_INK_API __attribute__((visibility("default")))
#else
#define CORVANE_INK_API
#endif

/* Status codes of corvane_ink_process_pressure_pen. The conditions are tested in the order null
 * engine, null out, null samples, too many samples, then the samples are validated one by one;
 * running out of memory is reported wherever it happens (the samples are copied into memory of
 * the library's own before they are validated). */
enum {
    CORVANE_INK_STATUS_OK = 0,
    /* The engine handle is null; `out` is left untouched. */
    CORVANE_INK_STATUS_NULL_ENGINE = 1,
    /* `count` is greater than 0 and `samples` is null. */
    CORVANE_INK_STATUS_NULL_SAMPLES = 2,
    /* `out` is null. */
    CORVANE_INK_STATUS_NULL_OUT = 3,
    /* `count` is above 2^63 - 1, or so large that `count` sample records cannot exist in the
     * address space (count x 56 bytes overflows size_t); no sample is read. */
    CORVANE_INK_STATUS_TOO_MANY_SAMPLES = 4,
    /* A sample failed validation: timestamps going backwards, a position, pressure, tilt or
     * azimuth that is not finite, or a reported pressure outside 0 to 1. */
    CORVANE_INK_STATUS_INVALID_SAMPLE = 5,
    /* Memory for the call could not be allocated; everything allocated by the call so far has
     * been released. */
    CORVANE_INK_STATUS_OUT_OF_MEMORY = 6
};

/* Brush kind indices of NativePressurePenOptions.brushKind; any other value acts as
 * CORVANE_INK_BRUSH_PRESSURE_PEN. */
enum {
    CORVANE_INK_BRUSH_PRESSURE_PEN = 0,
    CORVANE_INK_BRUSH_BRUSH_PEN = 1,
    CORVANE_INK_BRUSH_CALLIGRAPHY_PEN = 2,
    CORVANE_INK_BRUSH_MARKER = 3,
    CORVANE_INK_BRUSH_PENCIL = 4,
    CORVANE_INK_BRUSH_INK_BRUSH = 5,
    CORVANE_INK_BRUSH_DRY_BRUSH = 6
};

/* One pen sample. Flag bytes hold 0 for no; any other value counts as set. */
typedef struct NativeInkInputSample {
    double x;                 /* board logical pixels, origin top-left */
    double y;                 /* board logical pixels, y grows downwards */
    int64_t pointerId;        /* carried along */
    uint64_t timestampMicros; /* microseconds since the epoch, non-decreasing in a batch */
    float pressure;           /* 0 to 1 when pressureAvailable is set */
    uint8_t pressureAvailable;
    uint8_t tiltAvailable; /* both tilt components were reported */
    uint8_t azimuthAvailable;
    uint8_t reserved;   /* write 0; never read */
    int32_t deviceKind; /* 0 mouse, 1 pen, 2 touch; carried along */
    float tiltX;        /* 0 when absent */
    float tiltY;        /* 0 when absent */
    float azimuth;      /* radians; 0 when absent */
} NativeInkInputSample;

/* The brush options of one call, passed by value. Angles are in degrees. */
typedef struct NativePressurePenOptions {
    float minRadius;
    float maxRadius;
    float opacity;
    float smoothing;
    float resampleSpacing;
    float pressureMin;
    float pressureMax;
    float pressureGamma;
    int32_t brushKind;
    float startTaper;
    float endTaper;
    float velocityOpacity;
    float footprintAspectRatio;
    float rotationDegrees;
    float hardness;
    float grain;
} NativePressurePenOptions;

/* One brush dab. The 4 bytes after `grain` are padding that the library never writes. */
typedef struct NativeInkDab {
    double x;
    double y;
    float radius;      /* pixels */
    float opacity;     /* 0 to 1 */
    float velocity;    /* pixels per second */
    float rotation;    /* radians */
    float aspectRatio; /* footprint length-to-width ratio */
    float hardness;    /* 0 to 1 */
    float grain;       /* 0 to 1 */
} NativeInkDab;

/* The result header: provided by the caller, filled by the library. */
typedef struct NativeDabBatch {
    NativeInkDab* dabs;
    size_t count;
} NativeDabBatch;

#ifdef __cplusplus
#define CORVANE_INK_STATIC_ASSERT(condition, message) static_assert(condition, message)
#define CORVANE_INK_ALIGNOF(type) alignof(type)
#else
#define CORVANE_INK_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#define CORVANE_INK_ALIGNOF(type) _Alignof(type)
#endif

/* The records cross the boundary by address and by value: their layout is fixed byte for byte. */
CORVANE_INK_STATIC_ASSERT(sizeof(NativeInkInputSample) == 56, "NativeInkInputSample size");
CORVANE_INK_STATIC_ASSERT(CORVANE_INK_ALIGNOF(NativeInkInputSample) == 8, "sample alignment");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, x) == 0, "sample.x");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, y) == 8, "sample.y");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, pointerId) == 16, "sample.pointerId");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, timestampMicros) == 24,
                          "sample.timestampMicros");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, pressure) == 32, "sample.pressure");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, pressureAvailable) == 36,
                          "sample.pressureAvailable");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, tiltAvailable) == 37,
                          "sample.tiltAvailable");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, azimuthAvailable) == 38,
                          "sample.azimuthAvailable");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, deviceKind) == 40, "sample.deviceKind");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, tiltX) == 44, "sample.tiltX");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, tiltY) == 48, "sample.tiltY");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkInputSample, azimuth) == 52, "sample.azimuth");

CORVANE_INK_STATIC_ASSERT(sizeof(NativePressurePenOptions) == 64, "options size");
CORVANE_INK_STATIC_ASSERT(CORVANE_INK_ALIGNOF(NativePressurePenOptions) == 4, "options alignment");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, minRadius) == 0, "options.minRadius");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, maxRadius) == 4, "options.maxRadius");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, opacity) == 8, "options.opacity");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, smoothing) == 12, "options.smoothing");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, resampleSpacing) == 16,
                          "options.resampleSpacing");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, pressureMin) == 20,
                          "options.pressureMin");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, pressureMax) == 24,
                          "options.pressureMax");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, pressureGamma) == 28,
                          "options.pressureGamma");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, brushKind) == 32, "options.brushKind");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, startTaper) == 36,
                          "options.startTaper");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, endTaper) == 40, "options.endTaper");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, velocityOpacity) == 44,
                          "options.velocityOpacity");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, footprintAspectRatio) == 48,
                          "options.footprintAspectRatio");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, rotationDegrees) == 52,
                          "options.rotationDegrees");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, hardness) == 56, "options.hardness");
CORVANE_INK_STATIC_ASSERT(offsetof(NativePressurePenOptions, grain) == 60, "options.grain");

CORVANE_INK_STATIC_ASSERT(sizeof(NativeDabBatch) == 16, "NativeDabBatch size");
CORVANE_INK_STATIC_ASSERT(CORVANE_INK_ALIGNOF(NativeDabBatch) == 8, "batch alignment");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeDabBatch, dabs) == 0, "batch.dabs");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeDabBatch, count) == 8, "batch.count");

CORVANE_INK_STATIC_ASSERT(sizeof(NativeInkDab) == 48, "NativeInkDab size");
CORVANE_INK_STATIC_ASSERT(CORVANE_INK_ALIGNOF(NativeInkDab) == 8, "dab alignment");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkDab, x) == 0, "dab.x");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkDab, y) == 8, "dab.y");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkDab, radius) == 16, "dab.radius");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkDab, opacity) == 20, "dab.opacity");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkDab, velocity) == 24, "dab.velocity");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkDab, rotation) == 28, "dab.rotation");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkDab, aspectRatio) == 32, "dab.aspectRatio");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkDab, hardness) == 36, "dab.hardness");
CORVANE_INK_STATIC_ASSERT(offsetof(NativeInkDab, grain) == 40, "dab.grain");

/* Allocates an engine handle; NULL when memory runs out (a failure to initialise). The handle is
 * only tested against null, so any number of handles may exist. */
CORVANE_INK_API void* corvane_ink_engine_create(void);

/* Releases a handle from corvane_ink_engine_create; NULL is ignored. */
CORVANE_INK_API void corvane_ink_engine_destroy(void* engine);

/* Validates `count` samples and computes their dabs into `out` (see the status codes above). */
CORVANE_INK_API int32_t corvane_ink_process_pressure_pen(void* engine,
                                                         const NativeInkInputSample* samples,
                                                         size_t count,
                                                         NativePressurePenOptions options,
                                                         NativeDabBatch* out);

/* Releases the dab array of a batch filled by a successful call; does nothing when `dabs` is
 * null or `count` is 0. */
CORVANE_INK_API void corvane_ink_dab_batch_destroy(NativeDabBatch batch);

/* Signatures for callers that bind the functions by name at run time. */
typedef void* (*corvane_ink_engine_create_fn)(void);
typedef void (*corvane_ink_engine_destroy_fn)(void* engine);
typedef int32_t (*corvane_ink_process_pressure_pen_fn)(void* engine,
                                                       const NativeInkInputSample* samples,
                                                       size_t count,
                                                       NativePressurePenOptions options,
                                                       NativeDabBatch* out);
typedef void (*corvane_ink_dab_batch_destroy_fn)(NativeDabBatch batch);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_INK_H */
