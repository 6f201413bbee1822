/* The pressure curve, observed through one pressure-pen dab with radii 1 to 9: the dab's radius is
 * 1 + 8 p, which is exact for the curve values used here. */
#include <math.h>
#include <stdint.h>

#include "ink_test_support.h"

/* 0.8 plus one unit in the last place (2^-24 in this binade), and plus the machine epsilon. */
#define PRESSURE_0_8_PLUS_ULP (0.8f + 0x1p-24f)
#define PRESSURE_0_8_PLUS_EPS (0.8f + 0x1p-23f)

/* One curve setting and one pen pressure. With reported 0 the pressure is still written to the
   sample, but the curve must ignore it. */
typedef struct CurveCase {
    const char* name;
    float pressure_min;
    float pressure_max;
    float gamma;
    float pressure;
    int reported;
    float expected_radius;
} CurveCase;

/* With gamma 2, pressure 0.5 gives p = 0.25 and radius 1 + 8 * 0.25 = 3; gamma 10 is held at 4, so
   p = 0.0625 and the radius is 1.5. A maximum of 2 turns pressure 1 into p = 0.5, radius 5. In the
   inverted rows the maximum 0.5 lies below the minimum 0.8, and the range acts as if it were 2^-23
   wide: one float step above 0.8 is halfway, radius 5, and two steps reach the full radius 9. */
static const CurveCase kCurveCases[] = {
    {"identity at 0", 0.0f, 1.0f, 1.0f, 0.0f, 1, 1.0f},
    {"identity at a quarter", 0.0f, 1.0f, 1.0f, 0.25f, 1, 3.0f},
    {"identity at 1", 0.0f, 1.0f, 1.0f, 1.0f, 1, 9.0f},
    {"unreported pressure is full", 0.8f, 0.5f, 3.0f, 0.1f, 0, 9.0f},
    {"gamma 2", 0.0f, 1.0f, 2.0f, 0.5f, 1, 3.0f},
    {"gamma 0.5", 0.0f, 1.0f, 0.5f, 0.25f, 1, 5.0f},
    {"gamma 10 acts as 4", 0.0f, 1.0f, 10.0f, 0.5f, 1, 1.5f},
    {"inverted range below min", 0.8f, 0.5f, 1.0f, 0.79f, 1, 1.0f},
    {"inverted range at min", 0.8f, 0.5f, 1.0f, 0.8f, 1, 1.0f},
    {"inverted range between", 0.8f, 0.5f, 1.0f, PRESSURE_0_8_PLUS_ULP, 1, 5.0f},
    {"inverted range at min + eps", 0.8f, 0.5f, 1.0f, PRESSURE_0_8_PLUS_EPS, 1, 9.0f},
    {"inverted range at 1", 0.8f, 0.5f, 1.0f, 1.0f, 1, 9.0f},
    {"max up to 2", 0.0f, 2.0f, 1.0f, 1.0f, 1, 5.0f},
    {"max above 2 acts as 2", 0.0f, 3.0f, 1.0f, 1.0f, 1, 5.0f},
    {"min below 0 acts as 0", -1.0f, 1.0f, 1.0f, 0.25f, 1, 3.0f},
    {"min above 1 acts as 1", 1.5f, 1.0f, 1.0f, 1.0f, 1, 1.0f},
};

/* The radii differ by 8, a power of two, so scaling p by it adds no rounding of its own. */
static NativePressurePenOptions curve_options(float pressure_min, float pressure_max, float gamma) {
    NativePressurePenOptions options = ink_options(CORVANE_INK_BRUSH_PRESSURE_PEN);
    options.minRadius = 1.0f;
    options.maxRadius = 9.0f;
    options.pressureMin = pressure_min;
    options.pressureMax = pressure_max;
    options.pressureGamma = gamma;
    return options;
}

static void curve_table(void) {
    for (size_t i = 0; i < sizeof kCurveCases / sizeof kCurveCases[0]; ++i) {
        const CurveCase* c = &kCurveCases[i];
        NativeInkInputSample sample = ink_sample(3, 4, 0);
        sample.pressure = c->pressure;
        /* The unreported row passes pressure 0.1 with flag 0 and expects radius 9, which shows
           that the stored value is not used. */
        sample.pressureAvailable = (uint8_t)c->reported;
        NativeDabBatch batch = {NULL, 0};
        int32_t status = ink_process(
            &sample, 1, curve_options(c->pressure_min, c->pressure_max, c->gamma), &batch);
        if (status != CORVANE_INK_STATUS_OK || batch.count != 1) {
            ink_fail(__FILE__, __LINE__, "%s: status %d count %zu", c->name, status, batch.count);
        } else if (batch.dabs[0].radius != c->expected_radius) {
            ink_fail(__FILE__, __LINE__, "%s: radius %.9g, expected %.9g", c->name,
                     (double)batch.dabs[0].radius, (double)c->expected_radius);
        }
        ink.batch_destroy(batch);
    }
}

/* Clamped option values act exactly like the bound they are clamped to. */
static void clamped_gamma_matches_bound(void) {
    /* Pressures strictly between 0 and 1 are needed, since 0 and 1 keep their value under any
       positive gamma and could not tell two exponents apart. */
    const float pressures[] = {0.1f, 0.37f, 0.5f, 0.93f};
    NativeInkInputSample samples[4];
    for (int i = 0; i < 4; ++i) {
        samples[i] = ink_pressure_sample(2.0 * i, 1.0, (uint64_t)i * 500u, pressures[i]);
    }
    /* Each pair holds a gamma outside the range 0.1 to 4, then the bound it must act as. */
    const float pairs[][2] = {{0.0f, 0.1f}, {-3.0f, 0.1f}, {10.0f, 4.0f}};
    for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i) {
        /* Neither batch is initialised, which relies on the call writing its result even when it
           fails; the interface suite checks that rule. */
        NativeDabBatch clamped;
        NativeDabBatch bound;
        CHECK_INT(ink_process(samples, 4, curve_options(0.0f, 1.0f, pairs[i][0]), &clamped), 0);
        CHECK_INT(ink_process(samples, 4, curve_options(0.0f, 1.0f, pairs[i][1]), &bound), 0);
        if (!ink_same_dabs(clamped, bound)) {
            ink_fail(__FILE__, __LINE__, "gamma %g differs from gamma %g", (double)pairs[i][0],
                     (double)pairs[i][1]);
        }
        ink.batch_destroy(clamped);
        ink.batch_destroy(bound);
    }
}

/* Curve bounds that are not numbers must neither end the process nor leave 0..1. */
static void non_finite_curve(void) {
    const float values[] = {NAN, INFINITY, -INFINITY};
    /* Field 0 is the minimum, 1 the maximum and 2 the gamma. The other two keep their identity
       values, so each of the nine calls has a single bad value. */
    for (int field = 0; field < 3; ++field) {
        for (size_t v = 0; v < 3; ++v) {
            float curve[3] = {0.0f, 1.0f, 1.0f};
            curve[field] = values[v];
            NativeInkInputSample sample = ink_pressure_sample(0, 0, 0, 0.5f);
            NativeDabBatch batch = {NULL, 0};
            int32_t status =
                ink_process(&sample, 1, curve_options(curve[0], curve[1], curve[2]), &batch);
            if (status != CORVANE_INK_STATUS_OK || batch.count != 1) {
                ink_fail(__FILE__, __LINE__, "curve field %d = %g: status %d", field,
                         (double)values[v], status);
            } else if (!(batch.dabs[0].radius >= 1.0f && batch.dabs[0].radius <= 9.0f)) {
                /* The range test is negated as a whole so that a NaN radius lands here too: both
                   comparisons are false for NaN. */
                ink_fail(__FILE__, __LINE__, "curve field %d = %g: radius %g", field,
                         (double)values[v], (double)batch.dabs[0].radius);
            }
            ink.batch_destroy(batch);
        }
    }
}

/* The order is free, as each test builds its own samples and options. */
void pressure_suite(void) {
    curve_table();
    clamped_gamma_matches_bound();
    non_finite_curve();
}
