/* Smoothing, the restored last position and resampling, observed through the pressure-pen dabs
 * (one dab per prepared sample, at its position). */
#include <math.h>
#include <stdint.h>

#include "ink_test_support.h"

/* Room for the points of one case. Both counts in a PathCase must stay within it, because
   path_table copies the input into an array of this size. */
#define MAX_STROKE 8

typedef struct Point {
    double x;
    double y;
} Point;

/* Starts from the neutral options, so with smoothing and spacing both 0 the dabs lie exactly at
   the input positions. */
static NativePressurePenOptions prepared(float smoothing, float spacing) {
    NativePressurePenOptions options = ink_options(CORVANE_INK_BRUSH_PRESSURE_PEN);
    options.smoothing = smoothing;
    options.resampleSpacing = spacing;
    return options;
}

/* count and expected_count say how many entries of the two arrays are in use; the remaining ones
   are zero and are not read. */
typedef struct PathCase {
    const char* name;
    float smoothing;
    float spacing;
    size_t count;
    Point input[MAX_STROKE];
    size_t expected_count;
    Point expected[MAX_STROKE];
} PathCase;

/* Each smoothed value is the weight times the previous smoothed value plus the rest times the new
   one: at 0.5, inputs 0, 10, 10 give 0, 5, 7.5, and the last is then put back to 10. Resampling
   keeps a sample at least the spacing away from the last kept one, plus the first and last. In the
   combined case 0, 1, 2, 3 smooth to 0, 0.5, 1.25, 2.125; with spacing 1 only 1.25 survives
   between the ends, as 2.125 is just 0.875 further. No distance reaches a NaN spacing, so the
   middle samples drop out. */
static const PathCase kPathCases[] = {
    {"smoothing 0.5, last position restored",
     0.5f,
     0.0f,
     3,
     {{0, 0}, {10, 0}, {10, 0}},
     3,
     {{0, 0}, {5, 0}, {10, 0}}},
    {"smoothing 0.5 on both axes",
     0.5f,
     0.0f,
     4,
     {{0, 0}, {10, 20}, {10, 20}, {10, 20}},
     4,
     {{0, 0}, {5, 10}, {7.5, 15}, {10, 20}}},
    {"resampling from the last kept sample",
     0.0f,
     1.0f,
     5,
     {{0, 0}, {0.5, 0}, {1, 0}, {1.5, 0}, {10, 0}},
     3,
     {{0, 0}, {1, 0}, {10, 0}}},
    {"euclidean distance, spacing reached exactly",
     0.0f,
     5.0f,
     4,
     {{0, 0}, {3, 4}, {3.5, 4}, {20, 0}},
     3,
     {{0, 0}, {3, 4}, {20, 0}}},
    {"euclidean distance, spacing just missed",
     0.0f,
     5.001f,
     4,
     {{0, 0}, {3, 4}, {3.5, 4}, {20, 0}},
     3,
     {{0, 0}, {3.5, 4}, {20, 0}}},
    {"two samples are never thinned", 0.0f, 100.0f, 2, {{0, 0}, {1, 0}}, 2, {{0, 0}, {1, 0}}},
    {"spacing 0 keeps everything",
     0.0f,
     0.0f,
     4,
     {{0, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0}},
     4,
     {{0, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0}}},
    {"negative spacing keeps everything",
     0.0f,
     -2.0f,
     3,
     {{0, 0}, {0.1, 0}, {0.2, 0}},
     3,
     {{0, 0}, {0.1, 0}, {0.2, 0}}},
    {"NaN spacing keeps first and last",
     0.0f,
     NAN,
     5,
     {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}},
     2,
     {{0, 0}, {20, 0}}},
    {"smoothing before resampling",
     0.5f,
     1.0f,
     5,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {20, 0}},
     3,
     {{0, 0}, {1.25, 0}, {20, 0}}},
    {"negative smoothing leaves samples unsmoothed",
     -1.0f,
     0.0f,
     3,
     {{0, 0}, {7, 3}, {9, 9}},
     3,
     {{0, 0}, {7, 3}, {9, 9}}},
    {"NaN smoothing leaves samples unsmoothed",
     NAN,
     0.0f,
     3,
     {{0, 0}, {7, 3}, {9, 9}},
     3,
     {{0, 0}, {7, 3}, {9, 9}}},
};

static void path_table(void) {
    for (size_t i = 0; i < sizeof kPathCases / sizeof kPathCases[0]; ++i) {
        const PathCase* c = &kPathCases[i];
        NativeInkInputSample samples[MAX_STROKE];
        for (size_t j = 0; j < c->count; ++j) {
            /* Rising timestamps satisfy the library's order check and keep samples distinct where
               a case repeats a position. */
            samples[j] = ink_sample(c->input[j].x, c->input[j].y, (uint64_t)j * 1000u);
        }
        NativeDabBatch batch = {NULL, 0};
        int32_t status = ink_process(samples, c->count, prepared(c->smoothing, c->spacing), &batch);
        if (status != CORVANE_INK_STATUS_OK || batch.count != c->expected_count) {
            ink_fail(__FILE__, __LINE__, "%s: status %d, %zu dabs, expected %zu", c->name, status,
                     batch.count, c->expected_count);
            /* A wrong count would pair dabs with the wrong expected points, so the case ends here
               and has to release its batch before skipping the rest. */
            ink.batch_destroy(batch);
            continue;
        }
        for (size_t j = 0; j < batch.count; ++j) {
            /* Exact comparison works because the smoothed values are sums of halves and quarters,
               and the others pass through unchanged. */
            if (batch.dabs[j].x != c->expected[j].x || batch.dabs[j].y != c->expected[j].y) {
                ink_fail(__FILE__, __LINE__, "%s: dab %zu at (%.17g, %.17g), expected (%g, %g)",
                         c->name, j, batch.dabs[j].x, batch.dabs[j].y, c->expected[j].x,
                         c->expected[j].y);
            }
        }
        ink.batch_destroy(batch);
    }
}

/* Smoothing weights outside 0..0.95 act exactly like the bound they are clamped to. */
static void clamped_smoothing_matches_bound(void) {
    /* Both axes and the pressure vary, so a different weight would show in the positions and in
       the radius. */
    NativeInkInputSample samples[4] = {
        ink_pressure_sample(0, 0, 0, 0.1f), ink_pressure_sample(100, 30, 10, 0.9f),
        ink_pressure_sample(40, 70, 20, 0.3f), ink_pressure_sample(90, 90, 30, 0.6f)};
    /* Without the clamp, weight 1 would give new samples no share at all and hold the middle dab
       at the first position. */
    const float pairs[][2] = {{1.0f, 0.95f}, {7.0f, 0.95f}, {-1.0f, 0.0f}};
    for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i) {
        NativeDabBatch clamped;
        NativeDabBatch bound;
        CHECK_INT(ink_process(samples, 4, prepared(pairs[i][0], 0.0f), &clamped), 0);
        CHECK_INT(ink_process(samples, 4, prepared(pairs[i][1], 0.0f), &bound), 0);
        if (!ink_same_dabs(clamped, bound)) {
            ink_fail(__FILE__, __LINE__, "smoothing %g differs from smoothing %g",
                     (double)pairs[i][0], (double)pairs[i][1]);
        }
        ink.batch_destroy(clamped);
        ink.batch_destroy(bound);
    }
}

/* Positions average in double precision with the weight widened from single precision. */
static void positions_in_double_precision(void) {
    const float a = 0.3f;
    /* The float nearest 0.3 widens to about 0.300000012, not to the double 0.3. Using the double
       literal would change the expected positions beyond the exact comparison. */
    const double wa = (double)a;
    const double b = 1.0 - wa;
    NativeInkInputSample samples[4] = {ink_sample(0, 0, 0), ink_sample(1000.1, 0, 10),
                                       ink_sample(2000.3, 0, 20), ink_sample(3000, 0, 30)};
    /* x2 builds on the smoothed x1, about 700.07, and not on the raw 1000.1. The same products and
       sums in double are needed for the results to match to the last bit. */
    double x1 = 0.0 * wa + 1000.1 * b;
    double x2 = x1 * wa + 2000.3 * b;
    NativeDabBatch batch = {NULL, 0};
    CHECK_INT(ink_process(samples, 4, prepared(a, 0.0f), &batch), 0);
    CHECK_INT(batch.count, 4);
    if (batch.count == 4) {
        CHECK_FLOAT(batch.dabs[1].x, x1);
        CHECK_FLOAT(batch.dabs[2].x, x2);
        /* The average would lag behind at this point; the restored last position is the raw 3000. */
        CHECK_FLOAT(batch.dabs[3].x, 3000.0);
    }
    ink.batch_destroy(batch);
}

/* Pressure, tilt and azimuth are averaged too, and only the last position is restored: the last
 * dab keeps its smoothed pressure. */
static void pen_values_are_smoothed(void) {
    /* Pressures 0, 1, 1 smooth to 0, 0.5, 0.75, and radius 1 + 8 p gives 1, 5, 7. Restoring the
       last pressure along with the position would give 9 at the end. */
    NativeInkInputSample samples[3] = {ink_pressure_sample(0, 0, 0, 0.0f),
                                       ink_pressure_sample(1, 0, 10, 1.0f),
                                       ink_pressure_sample(2, 0, 20, 1.0f)};
    NativePressurePenOptions options = prepared(0.5f, 0.0f);
    options.minRadius = 1.0f;
    options.maxRadius = 9.0f;
    NativeDabBatch batch = {NULL, 0};
    CHECK_INT(ink_process(samples, 3, options, &batch), 0);
    CHECK_INT(batch.count, 3);
    if (batch.count == 3) {
        CHECK_FLOAT(batch.dabs[0].radius, 1.0f);
        CHECK_FLOAT(batch.dabs[1].radius, 5.0f);
        CHECK_FLOAT(batch.dabs[2].radius, 7.0f);
    }
    ink.batch_destroy(batch);

    /* Tilt (1, 0) then (0, 1) smooths to (0.5, 0.5): a diagonal footprint. Azimuth 3 then -3
     * averages to 0, with no wrap-around to the other side of the circle. */
    NativeInkInputSample tilted[2] = {ink_sample(0, 0, 0), ink_sample(5, 0, 10)};
    tilted[0].tiltAvailable = 1;
    tilted[0].tiltX = 1.0f;
    tilted[1].tiltAvailable = 1;
    tilted[1].tiltY = 1.0f;
    CHECK_INT(ink_process(tilted, 2, prepared(0.5f, 0.0f), &batch), 0);
    if (batch.count == 2) {
        /* Equal halves give an eighth of a turn. The raw tilt (0, 1) would lie along an axis, so
           this also shows that the last tilt is not restored. */
        CHECK_FLOAT(batch.dabs[1].rotation, atan2f(0.5f, 0.5f));
    }
    ink.batch_destroy(batch);

    NativeInkInputSample turned[2] = {ink_sample(0, 0, 0), ink_sample(5, 0, 10)};
    turned[0].azimuthAvailable = 1;
    turned[0].azimuth = 3.0f;
    turned[1].azimuthAvailable = 1;
    turned[1].azimuth = -3.0f;
    CHECK_INT(ink_process(turned, 2, prepared(0.5f, 0.0f), &batch), 0);
    if (batch.count == 2) {
        /* Averaging the shorter way round the circle would give about pi here instead. */
        CHECK_FLOAT(batch.dabs[1].rotation, 0.0f);
    }
    ink.batch_destroy(batch);
}

/* The last sample is dropped only when it repeats the last kept one in every field. */
static void repeated_last_sample(void) {
    /* Two samples are kept even when they are identical. */
    NativeInkInputSample pair[2] = {ink_sample(5, 0, 10), ink_sample(5, 0, 10)};
    NativeDabBatch twice = {NULL, 0};
    /* Spacing 1 turns resampling on and the two points are 0 apart, yet both must come back. */
    CHECK_INT(ink_process(pair, 2, prepared(0.0f, 1.0f), &twice), 0);
    CHECK_INT(twice.count, 2);
    ink.batch_destroy(twice);

    NativeInkInputSample samples[3] = {ink_sample(0, 0, 0), ink_sample(5, 0, 10),
                                       ink_sample(5, 0, 10)};
    NativeDabBatch batch = {NULL, 0};
    /* The middle sample is 5 from the first and is kept; the last equals it in every field, so
       adding it again would only double the final dab. */
    CHECK_INT(ink_process(samples, 3, prepared(0.0f, 1.0f), &batch), 0);
    CHECK_INT(batch.count, 2);
    ink.batch_destroy(batch);

    /* Only the time differs now, and that is enough to keep the last sample although it has not
       moved. */
    samples[2].timestampMicros = 11;
    CHECK_INT(ink_process(samples, 3, prepared(0.0f, 1.0f), &batch), 0);
    CHECK_INT(batch.count, 3);
    ink.batch_destroy(batch);

    /* The timestamp goes back to 10 so that the pointer id is the sole difference; otherwise the
       time alone would explain the third dab. */
    samples[2].timestampMicros = 10;
    samples[2].pointerId = 2;
    CHECK_INT(ink_process(samples, 3, prepared(0.0f, 1.0f), &batch), 0);
    CHECK_INT(batch.count, 3);
    ink.batch_destroy(batch);
}

/* The tests share nothing but the open library and the failure counter, so one can be added or
   moved without affecting the others. */
void smoothing_suite(void) {
    path_table();
    clamped_smoothing_matches_bound();
    positions_in_double_precision();
    pen_values_are_smoothed();
    repeated_last_sample();
}
