/*
 * Loads the ink library at run time into one global table of function pointers and supplies the
 * failure counter, builders and batch comparison that the suites share. ink_open has to succeed
 * before ink_process or a call through the table, because the pointers are null until then.
 * ink_close ends that use and clears the table. A failed check is counted and printed but does not
 * stop the test, so the result of a run is read from the counter afterwards.
 */
#include "ink_test_support.h"

#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

InkLibrary ink;
int ink_failures;

void ink_fail(const char* file, int line, const char* format, ...) {
    va_list arguments;
    ++ink_failures;
    fprintf(stderr, "%s:%d: check failed: ", file, line);
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
    fputc('\n', stderr);
}

/* A missing name is printed and returned as null rather than ending the run, so ink_open can look
   up all four and report each absent one. */
static void* bind(const char* name) {
    void* symbol = dlsym(ink.handle, name);
    if (symbol == NULL) {
        fprintf(stderr, "missing %s: %s\n", name, dlerror());
    }
    return symbol;
}

int ink_open(const char* path) {
    /* Starting from nulls is what lets ink_close run after an open that failed halfway. */
    memset(&ink, 0, sizeof ink);
    /* RTLD_NOW makes an unresolved symbol fail here instead of at a later call. */
    ink.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (ink.handle == NULL) {
        fprintf(stderr, "cannot open %s: %s\n", path, dlerror());
        return 1;
    }
    /* Object-to-function pointer conversion goes through memcpy to stay within ISO C. */
    void* create = bind("corvane_ink_engine_create");
    void* destroy = bind("corvane_ink_engine_destroy");
    void* process = bind("corvane_ink_process_pressure_pen");
    void* batch_destroy = bind("corvane_ink_dab_batch_destroy");
    if (create == NULL || destroy == NULL || process == NULL || batch_destroy == NULL) {
        /* The handle stays open on this return and on the one for a null engine; ink_close
           releases it. */
        return 1;
    }
    memcpy(&ink.engine_create, &create, sizeof create);
    memcpy(&ink.engine_destroy, &destroy, sizeof destroy);
    memcpy(&ink.process, &process, sizeof process);
    memcpy(&ink.batch_destroy, &batch_destroy, sizeof batch_destroy);
    ink.engine = ink.engine_create();
    if (ink.engine == NULL) {
        fprintf(stderr, "corvane_ink_engine_create returned null\n");
        return 1;
    }
    return 0;
}

void ink_close(void) {
    if (ink.engine != NULL) {
        /* The engine goes first, because its destroy function lives in the library that dlclose
           may unmap. */
        ink.engine_destroy(ink.engine);
    }
    if (ink.handle != NULL) {
        dlclose(ink.handle);
    }
    memset(&ink, 0, sizeof ink);
}

NativeInkInputSample ink_sample(double x, double y, uint64_t timestamp_micros) {
    NativeInkInputSample sample;
    memset(&sample, 0, sizeof sample);
    sample.x = x;
    sample.y = y;
    sample.pointerId = 1;
    sample.timestampMicros = timestamp_micros;
    sample.deviceKind = 1;
    return sample;
}

NativeInkInputSample ink_pressure_sample(double x, double y, uint64_t timestamp_micros,
                                         float pressure) {
    NativeInkInputSample sample = ink_sample(x, y, timestamp_micros);
    sample.pressure = pressure;
    sample.pressureAvailable = 1;
    return sample;
}

NativePressurePenOptions ink_options(int32_t brush_kind) {
    NativePressurePenOptions options;
    /* Fields not assigned below, such as smoothing and resampleSpacing, stay 0, so a test sets
       only what it studies. */
    memset(&options, 0, sizeof options);
    options.minRadius = 2.0f;
    options.maxRadius = 8.0f;
    options.opacity = 1.0f;
    options.pressureMin = 0.0f;
    options.pressureMax = 1.0f;
    options.pressureGamma = 1.0f;
    options.brushKind = brush_kind;
    options.footprintAspectRatio = 1.0f;
    options.hardness = 1.0f;
    return options;
}

int32_t ink_process(const NativeInkInputSample* samples, size_t count,
                    NativePressurePenOptions options, NativeDabBatch* out) {
    return ink.process(ink.engine, samples, count, options, out);
}

/* The bits themselves are what must repeat, signed zeros and NaN payloads included. */
static int same_bits_float(float a, float b) {
    return memcmp(&a, &b, sizeof a) == 0; /* NOLINT(bugprone-suspicious-memory-comparison) */
}
static int same_bits_double(double a, double b) {
    return memcmp(&a, &b, sizeof a) == 0; /* NOLINT(bugprone-suspicious-memory-comparison) */
}

int ink_same_dabs(NativeDabBatch a, NativeDabBatch b) {
    /* Equal counts keep the loop within both arrays, and two empty batches match without a dab
       being read. */
    if (a.count != b.count) {
        return 0;
    }
    for (size_t i = 0; i < a.count; ++i) {
        const NativeInkDab* p = &a.dabs[i];
        const NativeInkDab* q = &b.dabs[i];
        if (!same_bits_double(p->x, q->x) || !same_bits_double(p->y, q->y) ||
            !same_bits_float(p->radius, q->radius) || !same_bits_float(p->opacity, q->opacity) ||
            !same_bits_float(p->velocity, q->velocity) ||
            !same_bits_float(p->rotation, q->rotation) ||
            !same_bits_float(p->aspectRatio, q->aspectRatio) ||
            !same_bits_float(p->hardness, q->hardness) || !same_bits_float(p->grain, q->grain)) {
            return 0;
        }
    }
    return 1;
}
