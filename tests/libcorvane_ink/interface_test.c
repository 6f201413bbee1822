/* The C interface: status codes and their order, what `out` holds afterwards, the empty result,
 * the engine handle and the batch ownership. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "ink_test_support.h"

enum SamplesArg { NO_SAMPLES, VALID_SAMPLES, INVALID_SAMPLES };

typedef struct StatusCase {
    const char* name;
    int null_engine;
    enum SamplesArg samples;
    size_t count;
    int null_out;
    int32_t expected;
} StatusCase;

static void status_table(void) {
    const size_t top_bit = (size_t)1 << 63;
    /* A count whose records would overflow the address space, yet below 2^63. */
    const size_t overflowing = SIZE_MAX / sizeof(NativeInkInputSample) + 1;
    /* A count that fits in size_t bytes but can never be allocated (2^50 x 56 bytes). */
    const size_t unallocatable = (size_t)1 << 50;
    const StatusCase cases[] = {
        {"null engine and null out", 1, VALID_SAMPLES, 1, 1, CORVANE_INK_STATUS_NULL_ENGINE},
        {"null engine", 1, VALID_SAMPLES, 1, 0, CORVANE_INK_STATUS_NULL_ENGINE},
        {"null engine before null samples", 1, NO_SAMPLES, 2, 0, CORVANE_INK_STATUS_NULL_ENGINE},
        {"null out", 0, VALID_SAMPLES, 1, 1, CORVANE_INK_STATUS_NULL_OUT},
        {"null out before null samples", 0, NO_SAMPLES, 2, 1, CORVANE_INK_STATUS_NULL_OUT},
        {"null samples", 0, NO_SAMPLES, 2, 0, CORVANE_INK_STATUS_NULL_SAMPLES},
        {"null samples before too many", 0, NO_SAMPLES, top_bit, 0,
         CORVANE_INK_STATUS_NULL_SAMPLES},
        {"count 2^63", 0, VALID_SAMPLES, top_bit, 0, CORVANE_INK_STATUS_TOO_MANY_SAMPLES},
        {"count all ones", 0, VALID_SAMPLES, SIZE_MAX, 0, CORVANE_INK_STATUS_TOO_MANY_SAMPLES},
        {"count overflowing bytes", 0, VALID_SAMPLES, overflowing, 0,
         CORVANE_INK_STATUS_TOO_MANY_SAMPLES},
        {"too many before invalid", 0, INVALID_SAMPLES, top_bit, 0,
         CORVANE_INK_STATUS_TOO_MANY_SAMPLES},
        {"memory exhausted", 0, VALID_SAMPLES, unallocatable, 0, CORVANE_INK_STATUS_OUT_OF_MEMORY},
        {"non-finite x", 0, INVALID_SAMPLES, 1, 0, CORVANE_INK_STATUS_INVALID_SAMPLE},
        {"count 0 with null samples", 0, NO_SAMPLES, 0, 0, CORVANE_INK_STATUS_OK},
    };
    /* Only the first record is readable: a call that reads past it is caught by ASan/valgrind. */
    NativeInkInputSample valid = ink_sample(1.0, 2.0, 10);
    NativeInkInputSample invalid = ink_sample(NAN, 2.0, 10);
    NativeInkDab sentinel_dab;
    memset(&sentinel_dab, 0, sizeof sentinel_dab);

    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const StatusCase* c = &cases[i];
        const NativeInkInputSample* samples = c->samples == VALID_SAMPLES     ? &valid
                                              : c->samples == INVALID_SAMPLES ? &invalid
                                                                              : NULL;
        NativeDabBatch batch = {&sentinel_dab, 77};
        NativeDabBatch* out = c->null_out ? NULL : &batch;
        void* engine = c->null_engine ? NULL : ink.engine;

        int32_t status = ink.process(engine, samples, c->count,
                                     ink_options(CORVANE_INK_BRUSH_PRESSURE_PEN), out);
        if (status != c->expected) {
            ink_fail(__FILE__, __LINE__, "%s: status %d, expected %d", c->name, status,
                     c->expected);
            continue;
        }
        if (out == NULL) {
            continue;
        }
        if (status == CORVANE_INK_STATUS_NULL_ENGINE) {
            if (batch.dabs != &sentinel_dab || batch.count != 77) {
                ink_fail(__FILE__, __LINE__, "%s: out was touched", c->name);
            }
            continue;
        }
        if (status == CORVANE_INK_STATUS_OK) {
            /* The empty result: a non-null pointer that addresses no storage. */
            if (batch.dabs == NULL || batch.dabs == &sentinel_dab || batch.count != 0) {
                ink_fail(__FILE__, __LINE__, "%s: not an empty result", c->name);
            }
        } else if (batch.dabs != NULL || batch.count != 0) {
            ink_fail(__FILE__, __LINE__, "%s: out is not (null, 0) after a failure", c->name);
        }
        /* Destroying the batch after a failure or an empty result releases nothing; a stray free
         * shows up under ASan and valgrind. */
        ink.batch_destroy(batch);
    }
}

static void engine_handles(void) {
    void* first = ink.engine_create();
    void* second = ink.engine_create();
    CHECK(first != NULL);
    CHECK(second != NULL);
    CHECK(first != second);
    ink.engine_destroy(second);
    ink.engine_destroy(first);
    ink.engine_destroy(NULL);
}

/* The handle is only tested against null: any non-null pointer computes the same dabs. */
static void any_engine_pointer(void) {
    NativeInkInputSample samples[3] = {ink_pressure_sample(0, 0, 0, 0.2f),
                                       ink_pressure_sample(4, 3, 1000, 0.6f),
                                       ink_pressure_sample(9, 9, 2500, 0.9f)};
    NativePressurePenOptions options = ink_options(CORVANE_INK_BRUSH_INK_BRUSH);
    uint32_t stand_in = 0xDEADBEEFu;
    NativeDabBatch real;
    NativeDabBatch other;
    CHECK_INT(ink.process(ink.engine, samples, 3, options, &real), CORVANE_INK_STATUS_OK);
    CHECK_INT(ink.process(&stand_in, samples, 3, options, &other), CORVANE_INK_STATUS_OK);
    CHECK(ink_same_dabs(real, other));
    ink.batch_destroy(real);
    ink.batch_destroy(other);
}

/* Every dab of a successful call is readable and the batch is released exactly once. */
static void success_batch(void) {
    NativeInkInputSample samples[4];
    for (int i = 0; i < 4; ++i) {
        samples[i] = ink_sample(10.0 * i, 0.0, (uint64_t)i * 1000u);
    }
    NativeDabBatch batch = {NULL, 0};
    CHECK_INT(ink_process(samples, 4, ink_options(CORVANE_INK_BRUSH_PRESSURE_PEN), &batch),
              CORVANE_INK_STATUS_OK);
    CHECK_INT(batch.count, 4);
    CHECK(batch.dabs != NULL);
    if (batch.count == 4) {
        CHECK_FLOAT(batch.dabs[3].x, 30.0);
        CHECK_FLOAT(batch.dabs[3].grain, 0.0f);
    }
    ink.batch_destroy(batch);
}

void interface_suite(void) {
    status_table();
    engine_handles();
    any_engine_pointer();
    success_batch();
}
