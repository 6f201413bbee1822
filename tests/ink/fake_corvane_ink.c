/* A stand-in for the pen-dynamics library, built by the tests in several variants, so that the
 * binding can be driven through every answer a library may give. Besides the four functions it
 * exports hooks that let a test script the next answer and read what the binding passed in.
 *
 * Variants (compile definitions):
 *   FAKE_WITHOUT_ENGINE_DESTROY  the library lacks corvane_ink_engine_destroy
 *   FAKE_CREATE_RETURNS_NULL     corvane_ink_engine_create gives no handle
 */
#include <stdlib.h>
#include <string.h>

#include "corvane_ink.h"

#define FAKE_API __attribute__((visibility("default")))

static int32_t scripted_status;
static int failure_keeps_dabs;
static int process_calls;
static int batch_destroy_calls;
static NativeInkInputSample first_sample;
static NativePressurePenOptions last_options;
static size_t last_count;
/* What an empty result points at: a non-null address of no storage. */
static NativeInkDab empty_result[1];

FAKE_API void fake_ink_reset(void) {
    scripted_status = 0;
    failure_keeps_dabs = 0;
    process_calls = 0;
    batch_destroy_calls = 0;
    memset(&first_sample, 0xAB, sizeof first_sample);
    memset(&last_options, 0, sizeof last_options);
    last_count = 0;
}

/* The status of the following calls; with keep_dabs a failure still hands out a dab array, as a
 * careless library might. */
FAKE_API void fake_ink_script(int32_t status, int keep_dabs) {
    scripted_status = status;
    failure_keeps_dabs = keep_dabs;
}

FAKE_API int fake_ink_process_calls(void) {
    return process_calls;
}
FAKE_API int fake_ink_batch_destroy_calls(void) {
    return batch_destroy_calls;
}
FAKE_API size_t fake_ink_last_count(void) {
    return last_count;
}
/* The first sample record of the last call, byte for byte (0xAB where nothing was passed). */
FAKE_API const NativeInkInputSample* fake_ink_first_sample(void) {
    return &first_sample;
}
FAKE_API const NativePressurePenOptions* fake_ink_last_options(void) {
    return &last_options;
}

FAKE_API void* corvane_ink_engine_create(void) {
#ifdef FAKE_CREATE_RETURNS_NULL
    return NULL;
#else
    return malloc(4);
#endif
}

#ifndef FAKE_WITHOUT_ENGINE_DESTROY
FAKE_API void corvane_ink_engine_destroy(void* engine) {
    free(engine);
}
#endif

static NativeInkDab* dabs_for(const NativeInkInputSample* samples, size_t count,
                              NativePressurePenOptions options) {
    NativeInkDab* dabs = calloc(count, sizeof *dabs);
    for (size_t i = 0; dabs != NULL && i < count; ++i) {
        dabs[i].x = samples[i].x;
        dabs[i].y = samples[i].y;
        dabs[i].radius = options.maxRadius;
        dabs[i].opacity = options.opacity;
        dabs[i].velocity = (float)i;
        dabs[i].rotation = samples[i].azimuth;
        dabs[i].aspectRatio = 1.5f;
        dabs[i].hardness = options.hardness;
        dabs[i].grain = options.grain;
    }
    return dabs;
}

FAKE_API int32_t corvane_ink_process_pressure_pen(void* engine, const NativeInkInputSample* samples,
                                                  size_t count, NativePressurePenOptions options,
                                                  NativeDabBatch* out) {
    (void)engine;
    ++process_calls;
    last_count = count;
    last_options = options;
    if (count > 0) {
        memcpy(&first_sample, samples, sizeof first_sample);
    }
    out->dabs = NULL;
    out->count = 0;
    if (scripted_status != 0) {
        if (failure_keeps_dabs && count > 0) {
            out->dabs = dabs_for(samples, count, options);
            out->count = count;
        }
        return scripted_status;
    }
    if (count == 0) {
        out->dabs = empty_result;
        return 0;
    }
    out->dabs = dabs_for(samples, count, options);
    if (out->dabs == NULL) {
        return CORVANE_INK_STATUS_OUT_OF_MEMORY;
    }
    out->count = count;
    return 0;
}

FAKE_API void corvane_ink_dab_batch_destroy(NativeDabBatch batch) {
    ++batch_destroy_calls;
    if (batch.dabs != NULL && batch.count != 0) {
        free(batch.dabs);
    }
}
