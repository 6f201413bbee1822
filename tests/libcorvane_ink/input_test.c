/* Sample validation: the first malformed sample refuses the whole batch with status 5. */
#include <math.h>
#include <stdint.h>

#include "ink_test_support.h"

/* Edits in place the three samples that input_suite builds, which are valid beforehand with
   timestamps 100, 200 and 300. */
typedef void (*Mutation)(NativeInkInputSample* samples);

static void no_change(NativeInkInputSample* s) {
    (void)s;
}
static void pressure_above_one(NativeInkInputSample* s) {
    s[1].pressureAvailable = 1;
    s[1].pressure = 1.5f;
}
/* The flag keeps the 0 from ink_sample, so the range 0 to 1 is not applied and the same 1.5 is
   accepted. */
static void pressure_above_one_unreported(NativeInkInputSample* s) {
    s[1].pressure = 1.5f;
}
static void pressure_below_zero(NativeInkInputSample* s) {
    s[1].pressureAvailable = 1;
    s[1].pressure = -0.01f;
}
/* Both ends of the range are allowed, and reported samples may stand beside an unreported one. */
static void pressure_ends(NativeInkInputSample* s) {
    s[0].pressureAvailable = 1;
    s[0].pressure = 0.0f;
    s[2].pressureAvailable = 1;
    s[2].pressure = 1.0f;
}
/* Only the top bit is set. A test for the value 1 or for the lowest bit would take the pressure as
   unreported and let 1.5 through. */
static void odd_flag_byte(NativeInkInputSample* s) {
    s[1].pressureAvailable = 0x80;
    s[1].pressure = 1.5f;
}
/* Unlike the range, finiteness is required even while the flag is 0. */
static void pressure_nan_unreported(NativeInkInputSample* s) {
    s[1].pressure = NAN;
}
static void tilt_x_infinite_unreported(NativeInkInputSample* s) {
    s[1].tiltX = INFINITY;
}
static void tilt_y_nan(NativeInkInputSample* s) {
    s[1].tiltAvailable = 1;
    s[1].tiltY = NAN;
}
static void azimuth_infinite_unreported(NativeInkInputSample* s) {
    s[2].azimuth = -INFINITY;
}
static void x_infinite(NativeInkInputSample* s) {
    s[0].x = INFINITY;
}
/* The fault sits in the last sample, so a scan that stops early would miss it. */
static void y_nan(NativeInkInputSample* s) {
    s[2].y = NAN;
}
/* Equal neighbours are accepted: timestamps must not decrease, but they need not rise. */
static void timestamps_repeat(NativeInkInputSample* s) {
    s[0].timestampMicros = 10;
    s[1].timestampMicros = 10;
    s[2].timestampMicros = 11;
}
/* 99 is just below the first sample's 100 while 300 still follows it, so only the first pair is
   out of order. */
static void second_timestamp_earlier(NativeInkInputSample* s) {
    s[1].timestampMicros = 99;
}
/* The equal first pair passes and the step from 10 down to 9 is refused, so the check has to go on
   past the first pair. */
static void timestamps_go_back(NativeInkInputSample* s) {
    s[0].timestampMicros = 10;
    s[1].timestampMicros = 10;
    s[2].timestampMicros = 9;
}
/* Timestamps are unsigned: 2^63 follows 1 although it is negative as a signed value. */
static void timestamps_cross_top_bit(NativeInkInputSample* s) {
    s[0].timestampMicros = 1;
    s[1].timestampMicros = (uint64_t)1 << 63;
    s[2].timestampMicros = UINT64_MAX;
}
/* A wrapped clock counts as going back. The unsigned difference 0 - UINT64_MAX is 1, so a check
   made by subtraction would mistake this for a step forward. */
static void timestamps_wrap(NativeInkInputSample* s) {
    s[1].timestampMicros = UINT64_MAX;
    s[2].timestampMicros = 0;
}
/* The first pointer id also differs from the other two, so a batch may mix ids. */
static void identity_fields_unchecked(NativeInkInputSample* s) {
    s[0].pointerId = INT64_MIN;
    s[1].deviceKind = -7;
    s[2].deviceKind = 99;
}

typedef struct ValidationCase {
    const char* name;
    Mutation mutate;
    int32_t expected;
} ValidationCase;

static const ValidationCase kCases[] = {
    {"plain samples", no_change, CORVANE_INK_STATUS_OK},
    {"reported pressure 1.5", pressure_above_one, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"unreported pressure 1.5", pressure_above_one_unreported, CORVANE_INK_STATUS_OK},
    {"reported pressure below 0", pressure_below_zero, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"reported pressure 0 and 1", pressure_ends, CORVANE_INK_STATUS_OK},
    {"flag byte 0x80 counts as set", odd_flag_byte, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"unreported pressure NaN", pressure_nan_unreported, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"unreported tiltX infinite", tilt_x_infinite_unreported, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"tiltY NaN", tilt_y_nan, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"unreported azimuth infinite", azimuth_infinite_unreported, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"x infinite", x_infinite, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"y NaN in the last sample", y_nan, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"timestamps 10 10 11", timestamps_repeat, CORVANE_INK_STATUS_OK},
    {"timestamps 10 10 9", timestamps_go_back, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"second timestamp earlier", second_timestamp_earlier, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"timestamps across the top bit", timestamps_cross_top_bit, CORVANE_INK_STATUS_OK},
    {"timestamps max then 0", timestamps_wrap, CORVANE_INK_STATUS_INVALID_SAMPLE},
    {"pointer id and device kind unchecked", identity_fields_unchecked, CORVANE_INK_STATUS_OK},
};

void input_suite(void) {
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        /* The samples are rebuilt for each case so that one mutation cannot leak into the next;
           the two brush kinds then share the same input. */
        NativeInkInputSample samples[3] = {ink_sample(0, 0, 100), ink_sample(5, 5, 200),
                                           ink_sample(10, 0, 300)};
        kCases[i].mutate(samples);
        /* Every path must validate the same way, the calligraphy pen included. */
        const int32_t kinds[] = {CORVANE_INK_BRUSH_PRESSURE_PEN, CORVANE_INK_BRUSH_CALLIGRAPHY_PEN};
        for (size_t k = 0; k < 2; ++k) {
            /* The count of 99 shows whether a failed call wrote its result: dabs is null already,
               so only the change to 0 proves it. */
            NativeDabBatch batch = {NULL, 99};
            int32_t status = ink_process(samples, 3, ink_options(kinds[k]), &batch);
            if (status != kCases[i].expected) {
                ink_fail(__FILE__, __LINE__, "%s (kind %d): status %d, expected %d", kCases[i].name,
                         kinds[k], status, kCases[i].expected);
            } else if (status == CORVANE_INK_STATUS_OK) {
                /* ink_options leaves smoothing and resampling off, so each of the three samples
                   yields a dab. */
                CHECK_INT(batch.count, 3);
            } else {
                CHECK(batch.dabs == NULL && batch.count == 0);
            }
            /* Destroying on every path also releases the dabs of a call that succeeded where a
               failure was expected. */
            ink.batch_destroy(batch);
        }
    }
}
