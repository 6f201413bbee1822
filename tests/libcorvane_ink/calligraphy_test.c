/* The calligraphy path: raw samples, a flat nib whose width follows pressure, and a nib angle of
 * 45 degrees to the stroke unless the pen or the options fix it. */
#include <math.h>
#include <stdint.h>

#include "ink_test_support.h"

/* The angle between nib and stroke heading, as a float, because the expected rotations are
   compared exactly. */
#define QUARTER_PI_F 0.7853982f

/* A maximum radius of 10 and a ratio of 3 give the nib a full width of 2 x 10 x 3 = 60, the figure
   behind the expected radii. At full pressure a quarter of it is used, 15. */
static NativePressurePenOptions calligraphy(void) {
    NativePressurePenOptions options = ink_options(CORVANE_INK_BRUSH_CALLIGRAPHY_PEN);
    options.maxRadius = 10.0f;
    options.footprintAspectRatio = 3.0f;
    return options;
}

/* A stroke to the right has heading 0, so the rotation is the 45 degrees alone. */
static void moving_right(void) {
    NativeInkInputSample samples[4];
    for (int i = 0; i < 4; ++i) {
        samples[i] = ink_sample(5.0 * i, 7.0, (uint64_t)i * 1000u);
    }
    NativeDabBatch batch = {NULL, 0};
    CHECK_INT(ink_process(samples, 4, calligraphy(), &batch), 0);
    CHECK_INT(batch.count, 4);
    for (size_t i = 0; i < batch.count; ++i) {
        CHECK_FLOAT(batch.dabs[i].rotation, QUARTER_PI_F);
        CHECK_FLOAT(batch.dabs[i].grain, 0.0f);
        CHECK_FLOAT(batch.dabs[i].aspectRatio, 3.0f);
    }
    ink.batch_destroy(batch);
}

/* A lone sample skips the nib formula and takes maxRadius, but at least 1. Pressure has no say:
   for a radius of 6 the formula would give 36 x 0.2 = 7.2 at pressure 0, yet 6 is expected.
   Without a heading the rotation is that of a stroke to the right. */
static void single_sample(void) {
    /* Pairs of maxRadius and expected radius. */
    const float radii[][2] = {{0.3f, 1.0f}, {6.0f, 6.0f}};
    for (int i = 0; i < 2; ++i) {
        NativeInkInputSample sample = ink_pressure_sample(1, 1, 0, 0.0f);
        NativePressurePenOptions options = calligraphy();
        options.maxRadius = radii[i][0];
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(&sample, 1, options, &batch), 0);
        if (batch.count == 1) {
            CHECK_FLOAT(batch.dabs[0].radius, radii[i][1]);
            CHECK_FLOAT(batch.dabs[0].rotation, QUARTER_PI_F);
        }
        ink.batch_destroy(batch);
    }
}

/* Nib settings and pressure with the dab radius they must give. */
typedef struct WidthCase {
    const char* name;
    float max_radius;
    float aspect;
    /* When 0, the pressure field is to be ignored and full pressure assumed. */
    int reported;
    float pressure;
    float expected;
} WidthCase;

/* The expected radius is 2 x max_radius x aspect x (0.2 + 0.05 x pressure), but at least 0.5.
   Pressure 0.5 gives 60 x 0.225 = 13.5, so the whole pressure range only spans 12 to 15. The
   narrow nib comes to 0.2 x 0.25 = 0.05 and is raised to 0.5, as is the negative radius. */
static const WidthCase kWidthCases[] = {
    {"unreported pressure", 10.0f, 3.0f, 0, 0.0f, 15.0f},
    {"pressure 0", 10.0f, 3.0f, 1, 0.0f, 60.0f * 0.2f},
    {"pressure 0.5", 10.0f, 3.0f, 1, 0.5f, 60.0f * (0.2f + 0.05f * 0.5f)},
    {"pressure 1", 10.0f, 3.0f, 1, 1.0f, 15.0f},
    {"narrow nib floors at 0.5", 0.1f, 1.0f, 0, 0.0f, 0.5f},
    /* The nib uses the raw ratio (0.5), the footprint at least 1. */
    {"ratio below 1", 10.0f, 0.5f, 0, 0.0f, 10.0f * 0.25f},
    {"negative radius", -4.0f, 3.0f, 0, 0.0f, 0.5f},
};

static void nib_width(void) {
    for (size_t c = 0; c < sizeof kWidthCases / sizeof kWidthCases[0]; ++c) {
        const WidthCase* wc = &kWidthCases[c];
        /* Two samples are needed because a single one does not go through the nib formula. */
        NativeInkInputSample samples[2] = {ink_sample(0, 0, 0), ink_sample(4, 0, 10)};
        for (int i = 0; i < 2; ++i) {
            samples[i].pressureAvailable = (uint8_t)wc->reported;
            samples[i].pressure = wc->pressure;
        }
        NativePressurePenOptions options = calligraphy();
        options.maxRadius = wc->max_radius;
        options.footprintAspectRatio = wc->aspect;
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(samples, 2, options, &batch), 0);
        for (size_t i = 0; i < batch.count; ++i) {
            if (batch.dabs[i].radius != wc->expected || !(batch.dabs[i].aspectRatio >= 1.0f)) {
                ink_fail(__FILE__, __LINE__, "%s: dab %zu radius %.9g aspect %.9g, expected %.9g",
                         wc->name, i, (double)batch.dabs[i].radius,
                         (double)batch.dabs[i].aspectRatio, (double)wc->expected);
            }
        }
        ink.batch_destroy(batch);
    }
}

/* Three sample positions and the nib rotation of each dab. */
typedef struct DirectionCase {
    const char* name;
    double points[3][2];
    float expected[3];
} DirectionCase;

/* In the corner case the neighbours of the middle dab span (10, 10), a heading of 45 degrees, so
   its nib stands at 90. The last heading of the reversal is pi, and the sum of 225 degrees is not
   wrapped back into a range around 0. Headings are cast to float before the nib angle is added, so
   that the sums round alike. A pen at rest counts as heading 0. */
static const DirectionCase kDirectionCases[] = {
    /* The middle dab follows its neighbours (a diagonal), the last one its incoming segment. */
    {"corner",
     {{0, 0}, {10, 0}, {10, 10}},
     {QUARTER_PI_F, (float)0.78539816339744831 + QUARTER_PI_F,
      (float)1.5707963267948966 + QUARTER_PI_F}},
    /* Going back over itself: the neighbours coincide, so the incoming segment decides. */
    {"reversal",
     {{0, 0}, {10, 0}, {0, 0}},
     {QUARTER_PI_F, QUARTER_PI_F, (float)3.1415926535897931 + QUARTER_PI_F}},
    {"pen at rest", {{3, 3}, {3, 3}, {3, 3}}, {QUARTER_PI_F, QUARTER_PI_F, QUARTER_PI_F}},
};

static void nib_direction(void) {
    for (size_t c = 0; c < sizeof kDirectionCases / sizeof kDirectionCases[0]; ++c) {
        const DirectionCase* dc = &kDirectionCases[c];
        NativeInkInputSample samples[3];
        for (int i = 0; i < 3; ++i) {
            samples[i] = ink_sample(dc->points[i][0], dc->points[i][1], (uint64_t)i * 100u);
        }
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(samples, 3, calligraphy(), &batch), 0);
        for (size_t i = 0; i < batch.count && i < 3; ++i) {
            if (batch.dabs[i].rotation != dc->expected[i]) {
                ink_fail(__FILE__, __LINE__, "%s: dab %zu rotation %.9g, expected %.9g", dc->name,
                         i, (double)batch.dabs[i].rotation, (double)dc->expected[i]);
            }
        }
        ink.batch_destroy(batch);
    }
}

/* Which rotation sources are present and which one must win. */
typedef struct CalligraphyRotationCase {
    const char* name;
    int azimuth;
    int tilt;
    float degrees;
    float expected;
} CalligraphyRotationCase;

/* A rotation from the pen or the options is used as it is, without the 45 degrees. Unlike the
   pressure pen, this one lets a fixed rotation outrank the stroke heading. The two tiny values lie
   on either side of the float epsilon, about 1.19e-7. */
static const CalligraphyRotationCase kCalligraphyRotationCases[] = {
    {"azimuth first", 1, 1, 90.0f, -0.5f},
    {"then tilt", 0, 1, 90.0f, 1.5707964f},
    {"then the fixed rotation", 0, 0, 90.0f, 90.0f * 0.017453292f},
    {"a fixed rotation just above epsilon", 0, 0, 2e-7f, 2e-7f * 0.017453292f},
    {"a rotation within epsilon is no rotation", 0, 0, 1e-7f, QUARTER_PI_F},
    {"negative fixed rotation", 0, 0, -45.0f, -45.0f * 0.017453292f},
};

static void rotation_precedence(void) {
    for (size_t c = 0; c < sizeof kCalligraphyRotationCases / sizeof kCalligraphyRotationCases[0];
         ++c) {
        const CalligraphyRotationCase* rc = &kCalligraphyRotationCases[c];
        /* The stroke runs to the right, so falling back to the heading gives exactly 45 degrees. */
        NativeInkInputSample samples[2] = {ink_sample(0, 0, 0), ink_sample(8, 0, 10)};
        for (int i = 0; i < 2; ++i) {
            samples[i].azimuthAvailable = (uint8_t)rc->azimuth;
            /* The angles are filled in even when their flags are 0, which shows that the flag and
               not the value decides. */
            samples[i].azimuth = -0.5f;
            samples[i].tiltAvailable = (uint8_t)rc->tilt;
            samples[i].tiltY = 2.0f;
        }
        NativePressurePenOptions options = calligraphy();
        options.rotationDegrees = rc->degrees;
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(samples, 2, options, &batch), 0);
        for (size_t i = 0; i < batch.count; ++i) {
            if (batch.dabs[i].rotation != rc->expected) {
                ink_fail(__FILE__, __LINE__, "%s: dab %zu rotation %.9g, expected %.9g", rc->name,
                         i, (double)batch.dabs[i].rotation, (double)rc->expected);
            }
        }
        ink.batch_destroy(batch);
    }
}

/* No smoothing, thinning, pressure curve, taper or speed fading, and no hardness cap; the speed is
 * still reported. */
static void raw_samples(void) {
    /* The steps are 0.5, 0.5 and 10 px in 10 ms each, so the last dab moves at 1000 px/s. */
    NativeInkInputSample samples[4] = {
        ink_pressure_sample(0, 0, 0, 0.5f), ink_pressure_sample(0.5, 0, 10000, 0.5f),
        ink_pressure_sample(1, 0, 20000, 0.5f), ink_pressure_sample(11, 0, 30000, 0.5f)};
    NativePressurePenOptions options = calligraphy();
    options.opacity = 0.7f;
    /* Above the hardness caps of the softer kinds, so a cap applied here would show. */
    options.hardness = 0.95f;
    /* Each of these settings would be visible if it were applied: the spacing of 100 exceeds the
       whole 11 px stroke, the tapers would shrink the end dabs, and the fading would cut the last
       opacity to a third. */
    options.smoothing = 0.9f;
    options.resampleSpacing = 100.0f;
    options.pressureMin = 0.8f;
    options.pressureGamma = 4.0f;
    options.startTaper = 0.5f;
    options.endTaper = 0.5f;
    options.velocityOpacity = 2.0f;
    NativeDabBatch batch = {NULL, 0};
    CHECK_INT(ink_process(samples, 4, options, &batch), 0);
    CHECK_INT(batch.count, 4);
    for (size_t i = 0; i < batch.count && i < 4; ++i) {
        CHECK_FLOAT(batch.dabs[i].x, samples[i].x);
        CHECK_FLOAT(batch.dabs[i].opacity, 0.7f);
        CHECK_FLOAT(batch.dabs[i].hardness, 0.95f);
        /* Pressure 0.5 enters the nib formula as reported, giving 13.5; with the curve applied the
           radius would differ. */
        CHECK_FLOAT(batch.dabs[i].radius, 60.0f * (0.2f + 0.05f * 0.5f));
    }
    if (batch.count == 4) {
        CHECK_FLOAT(batch.dabs[0].velocity, 0.0f);
        CHECK_FLOAT(batch.dabs[3].velocity, 1000.0f);
    }
    ink.batch_destroy(batch);
}

/* Single entry point for these tests, which share nothing but the option helper. */
void calligraphy_suite(void) {
    moving_right();
    single_sample();
    nib_width();
    nib_direction();
    rotation_precedence();
    raw_samples();
}
