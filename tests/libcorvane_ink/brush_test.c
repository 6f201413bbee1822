/* Dab generation on the sample path: the worked figures, the per-kind rules, the grain noise and
 * the invariants every kind keeps. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "ink_test_support.h"

#define QUARTER_PI_F 0.7853982f
/* Headings are compared for exact equality, so this has to be the float nearest to pi/2, which is
   the angle of a move straight down, (0, 10). */
#define HALF_PI_F 1.5707964f

/* The expected figures lean on the defaults behind this call: a maximum radius of 8, opacity,
   hardness and aspect ratio of 1, grain 0, and no taper, thinning or speed fading. A change to
   those defaults shifts the results throughout these tests. */
static NativePressurePenOptions plain(int32_t kind) {
    return ink_options(kind);
}

/* A stroke of one sample has no previous sample and no heading, so its speed is 0 and its rotation
   comes from the options. Its pressure is unreported and counts as full, which puts the radius at
   maxRadius instead of somewhere between 2 and 8. */
static void one_pressure_pen_sample(void) {
    NativeInkInputSample sample = ink_sample(10, 20, 5);
    NativePressurePenOptions options = plain(CORVANE_INK_BRUSH_PRESSURE_PEN);
    options.minRadius = 2.0f;
    options.maxRadius = 8.0f;
    options.opacity = 0.9f;
    options.rotationDegrees = 30.0f;
    /* Starting from an empty batch makes count read as 0 if the call leaves it untouched, so the
       guarded checks below are skipped. */
    NativeDabBatch batch = {NULL, 0};
    CHECK_INT(ink_process(&sample, 1, options, &batch), 0);
    CHECK_INT(batch.count, 1);
    if (batch.count == 1) {
        CHECK_FLOAT(batch.dabs[0].x, 10.0);
        CHECK_FLOAT(batch.dabs[0].y, 20.0);
        CHECK_FLOAT(batch.dabs[0].radius, 8.0f);
        CHECK_FLOAT(batch.dabs[0].opacity, 0.9f);
        CHECK_FLOAT(batch.dabs[0].velocity, 0.0f);
        /* 30 degrees in radians: 30 x pi / 180 = 0.5235988. */
        CHECK_FLOAT(batch.dabs[0].rotation, 0.5235988f);
    }
    ink.batch_destroy(batch);
}

/* Two samples 10 px and 10 ms apart: both sit on the taper floor, the second moves at
 * 1000 px/s, which halves its opacity at velocityOpacity 1. */
static void taper_floor_and_speed(void) {
    NativeInkInputSample samples[2] = {ink_sample(0, 0, 1000000), ink_sample(10, 0, 1010000)};
    NativePressurePenOptions options = plain(CORVANE_INK_BRUSH_PRESSURE_PEN);
    options.opacity = 0.9f;
    options.startTaper = 0.5f;
    options.endTaper = 0.5f;
    options.velocityOpacity = 1.0f;
    NativeDabBatch batch = {NULL, 0};
    CHECK_INT(ink_process(samples, 2, options, &batch), 0);
    CHECK_INT(batch.count, 2);
    if (batch.count == 2) {
        CHECK_FLOAT(batch.dabs[0].radius, 0.08f * 8.0f);
        /* The factors are speed fade, option opacity and taper: 1 x 0.9 x 0.08 = 0.072. The taper
           scales the opacity as well as the radius. */
        CHECK_FLOAT(batch.dabs[0].opacity, 1.0f * 0.9f * 0.08f);
        CHECK_FLOAT(batch.dabs[0].velocity, 0.0f);
        CHECK_FLOAT(batch.dabs[1].radius, 0.08f * 8.0f);
        CHECK_FLOAT(batch.dabs[1].velocity, 1000.0f);
        /* The fade is 1 / (1 + 1000 / 1000 x 1) = 0.5, which gives 0.5 x 0.9 x 0.08 = 0.036. */
        CHECK_FLOAT(batch.dabs[1].opacity, 0.5f * 0.9f * 0.08f);
    }
    /* The same variable receives the next result, so the first batch has to be released before
       that call or its dabs would be lost. */
    ink.batch_destroy(batch);

    /* The floor of 0.08 would give 0.08 px: the radius never drops below 0.1. */
    options.minRadius = 0.5f;
    options.maxRadius = 1.0f;
    CHECK_INT(ink_process(samples, 2, options, &batch), 0);
    if (batch.count == 2) {
        CHECK_FLOAT(batch.dabs[0].radius, 0.1f);
        CHECK_FLOAT(batch.dabs[1].radius, 0.1f);
    }
    ink.batch_destroy(batch);
}

/* One pair of taper lengths and the radii it must give on the five-sample stroke, whose dabs sit
   at t = 0, 0.25, 0.5, 0.75 and 1. */
typedef struct TaperCase {
    const char* name;
    /* Taper lengths are fractions of the whole stroke; 0 or less turns that taper off. */
    float start;
    float end;
    float radii[5];
} TaperCase;

/* A taper scales the radius down to 8 % at the very end of the stroke, not to 0: 0.08 x 8 = 0.64. */
#define FLOOR_RADIUS (0.08f * 8.0f)
/* With a start taper of 0.5, the dab at t = 0.25 is at 0.25 / 0.5 = half of 8, so 4. With an end
   taper of 0.25, the dab at t = 0.75 is at (1 - 0.75) / 0.25 = 1, still full width, and only the
   last dab falls to the floor. A start taper of 5 is cut to 1, so the radius grows by 2 per dab
   after the first. */
static const TaperCase kTaperCases[] = {
    {"both tapers", 0.5f, 0.25f, {FLOOR_RADIUS, 4.0f, 8.0f, 8.0f, FLOOR_RADIUS}},
    {"no tapers", 0.0f, 0.0f, {8.0f, 8.0f, 8.0f, 8.0f, 8.0f}},
    {"start taper only", 0.5f, 0.0f, {FLOOR_RADIUS, 4.0f, 8.0f, 8.0f, 8.0f}},
    {"negative start taper", -1.0f, 0.25f, {8.0f, 8.0f, 8.0f, 8.0f, FLOOR_RADIUS}},
    {"start taper above 1 acts as 1", 5.0f, 0.0f, {FLOOR_RADIUS, 2.0f, 4.0f, 6.0f, 8.0f}},
    {"tiny start taper acts as 0.01", 0.001f, 0.0f, {FLOOR_RADIUS, 8.0f, 8.0f, 8.0f, 8.0f}},
};

static void taper_profiles(void) {
    NativeInkInputSample samples[5];
    for (int i = 0; i < 5; ++i) {
        /* Equal steps in distance and time put dab i at t = i / 4, which the radii in the table
           rely on. */
        samples[i] = ink_sample(10.0 * i, 0, (uint64_t)i * 1000u);
    }
    for (size_t c = 0; c < sizeof kTaperCases / sizeof kTaperCases[0]; ++c) {
        NativePressurePenOptions options = plain(CORVANE_INK_BRUSH_PRESSURE_PEN);
        options.startTaper = kTaperCases[c].start;
        options.endTaper = kTaperCases[c].end;
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(samples, 5, options, &batch), 0);
        /* The second bound keeps i inside radii even if the batch holds more dabs than samples. */
        for (size_t i = 0; i < batch.count && i < 5; ++i) {
            /* The comparison is exact, so a table entry must round the same way as the computed
               radius. */
            if (batch.dabs[i].radius != kTaperCases[c].radii[i]) {
                ink_fail(__FILE__, __LINE__, "%s: dab %zu radius %.9g, expected %.9g",
                         kTaperCases[c].name, i, (double)batch.dabs[i].radius,
                         (double)kTaperCases[c].radii[i]);
            }
        }
        ink.batch_destroy(batch);
    }
}

/* The start taper is never shorter than 1 % of the stroke: on a 201-sample stroke the second dab
 * (t = 0.005) is still at half width. */
static void shortest_start_taper(void) {
    /* An enum constant is used because C requires an integer constant expression for the size of a
       static array. */
    enum { LONG_STROKE = 201 };
    static NativeInkInputSample samples[LONG_STROKE];
    for (int i = 0; i < LONG_STROKE; ++i) {
        samples[i] = ink_sample((double)i, 0, (uint64_t)i * 1000u);
    }
    NativePressurePenOptions options = plain(CORVANE_INK_BRUSH_PRESSURE_PEN);
    /* Far below the 0.01 minimum. Used as given, it would already be over by t = 0.005 and the
       second dab would have full width. */
    options.startTaper = 0.0001f;
    NativeDabBatch batch = {NULL, 0};
    CHECK_INT(ink_process(samples, LONG_STROKE, options, &batch), 0);
    CHECK_INT(batch.count, LONG_STROKE);
    if (batch.count == LONG_STROKE) {
        /* 0.005 / 0.01 = 0.5, so the radius is 4. The division is spelled out to follow the same
           float steps as the taper. */
        CHECK_FLOAT(batch.dabs[1].radius, ((1.0f / 200.0f) / 0.01f) * 8.0f);
        /* The third dab is at t = 0.01, exactly where the shortest taper ends. */
        CHECK_FLOAT(batch.dabs[2].radius, 8.0f);
    }
    ink.batch_destroy(batch);
}

/* Speed is reported whether or not it fades the dabs; the fading never goes below 0.24. */
static void speed_fading(void) {
    /* Times are in microseconds: 10 px in 10 ms is 1000 px/s, 30 px in 10 ms is 3000 px/s, and the
       last two samples share a timestamp, so their 10 px must not lead to a division by zero. */
    NativeInkInputSample samples[4] = {ink_sample(0, 0, 0), ink_sample(10, 0, 10000),
                                       ink_sample(40, 0, 20000), ink_sample(50, 0, 20000)};
    NativePressurePenOptions options = plain(CORVANE_INK_BRUSH_PRESSURE_PEN);
    NativeDabBatch batch = {NULL, 0};
    CHECK_INT(ink_process(samples, 4, options, &batch), 0);
    CHECK_INT(batch.count, 4);
    if (batch.count == 4) {
        CHECK_FLOAT(batch.dabs[1].velocity, 1000.0f);
        CHECK_FLOAT(batch.dabs[2].velocity, 3000.0f);
        CHECK_FLOAT(batch.dabs[3].velocity, 0.0f); /* no time passed */
        for (int i = 0; i < 4; ++i) {
            /* The default velocityOpacity leaves the opacity alone even at 3000 px/s. */
            CHECK_FLOAT(batch.dabs[i].opacity, 1.0f);
        }
    }
    ink.batch_destroy(batch);

    /* At strength 2 the dab at 1000 px/s fades to 1 / (1 + 1 x 2) = 1/3. At 3000 px/s the formula
       gives 1 / (1 + 3 x 2) = 0.143, which is raised to 0.24. The dab with no elapsed time has
       speed 0 and keeps its full opacity. */
    options.velocityOpacity = 2.0f;
    CHECK_INT(ink_process(samples, 4, options, &batch), 0);
    if (batch.count == 4) {
        CHECK_FLOAT(batch.dabs[1].opacity, 1.0f / (1.0f + 1000.0f / 1000.0f * 2.0f));
        CHECK_FLOAT(batch.dabs[2].opacity, 0.24f);
        CHECK_FLOAT(batch.dabs[3].opacity, 1.0f);
    }
    ink.batch_destroy(batch);
}

/* The brush pen narrows with speed, down to 72 % of its width. */
static void brush_pen_damping(void) {
    /* The second dab moves at 1000 px/s and the third at 100 px in 10 ms = 10000 px/s, fast enough
       to reach the lower limit. */
    NativeInkInputSample samples[3] = {ink_sample(0, 0, 0), ink_sample(10, 0, 10000),
                                       ink_sample(110, 0, 20000)};
    NativePressurePenOptions options = plain(CORVANE_INK_BRUSH_BRUSH_PEN);
    options.velocityOpacity = 1.0f;
    /* A radius of 9 (not a power of two) makes the grouping of the product visible. */
    options.maxRadius = 9.0f;
    NativeDabBatch batch = {NULL, 0};
    CHECK_INT(ink_process(samples, 3, options, &batch), 0);
    CHECK_INT(batch.count, 3);
    if (batch.count == 3) {
        /* Full pressure gives a width factor of 0.76 + 0.34 = 1.1, so the undamped radius is 9.9,
           above maxRadius. */
        const float full = 1.0f; /* unreported pressure */
        CHECK_FLOAT(batch.dabs[0].radius, 9.0f * ((0.76f + 0.34f * full) * 1.0f));
        /* The damping is 1 / (1 + 1000 / 1800 x 0.5) = 0.783, for a radius of about 7.75. At 10000
           px/s the same formula gives 0.265, so the third dab takes 0.72 and a radius of about
           7.13. */
        CHECK_FLOAT(
            batch.dabs[1].radius,
            9.0f * ((0.76f + 0.34f * full) * (1.0f / (1.0f + 1000.0f / 1800.0f * 1.0f * 0.5f))));
        CHECK_FLOAT(batch.dabs[2].radius, 9.0f * ((0.76f + 0.34f * full) * 0.72f));
    }
    ink.batch_destroy(batch);

    /* velocityOpacity also sets the strength of the narrowing: at 0 the fastest dab keeps the
       undamped 9.9. */
    options.velocityOpacity = 0.0f;
    CHECK_INT(ink_process(samples, 3, options, &batch), 0);
    if (batch.count == 3) {
        CHECK_FLOAT(batch.dabs[2].radius, 9.0f * (0.76f + 0.34f * 1.0f));
    }
    ink.batch_destroy(batch);
}

/* Which pen angles the samples report, and the rotation each dab must then take. */
typedef struct RotationCase {
    const char* name;
    /* How many of the three samples are passed on; the entries of expected beyond it are not read. */
    size_t count;
    int use_azimuth;
    int use_tilt;
    float expected[3];
} RotationCase;

/* Samples (0,0), (0,10), (10,10): the heading is down, down, then right. */
static const RotationCase kRotationCases[] = {
    {"azimuth before tilt", 3, 1, 1, {1.25f, 1.25f, 1.25f}},
    {"tilt direction", 3, 0, 1, {HALF_PI_F, HALF_PI_F, HALF_PI_F}},
    {"stroke heading", 3, 0, 0, {HALF_PI_F, HALF_PI_F, 0.0f}},
    {"single sample takes the fixed rotation", 1, 0, 0, {30.0f * 0.017453292f}},
};

/* Checks the order of the rotation sources: reported azimuth, then tilt direction, then stroke
   heading, then the fixed rotation. At a corner this pen uses the incoming segment, so the middle
   dab still points down; the first dab has no incoming segment and looks ahead to the next sample. */
static void rotation_rules(void) {
    for (size_t c = 0; c < sizeof kRotationCases / sizeof kRotationCases[0]; ++c) {
        const RotationCase* rc = &kRotationCases[c];
        NativeInkInputSample samples[3] = {ink_sample(0, 0, 0), ink_sample(0, 10, 10),
                                           ink_sample(10, 10, 20)};
        for (int i = 0; i < 3; ++i) {
            samples[i].azimuthAvailable = (uint8_t)rc->use_azimuth;
            samples[i].azimuth = rc->use_azimuth ? 1.25f : 0.0f;
            samples[i].tiltAvailable = (uint8_t)rc->use_tilt;
            /* A tilt along y alone points to pi/2. That is also the heading of the first two dabs,
               so the third dab, whose heading is 0, is the one that tells tilt from heading. */
            samples[i].tiltY = rc->use_tilt ? 0.7f : 0.0f;
        }
        NativePressurePenOptions options = plain(CORVANE_INK_BRUSH_PRESSURE_PEN);
        /* Set in every case to show that a heading outranks it: only the single sample, which has
           no heading, ends up at 30 degrees. */
        options.rotationDegrees = 30.0f;
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(samples, rc->count, options, &batch), 0);
        for (size_t i = 0; i < batch.count && i < rc->count; ++i) {
            if (batch.dabs[i].rotation != rc->expected[i]) {
                ink_fail(__FILE__, __LINE__, "%s: dab %zu rotation %.9g, expected %.9g", rc->name,
                         i, (double)batch.dabs[i].rotation, (double)rc->expected[i]);
            }
        }
        ink.batch_destroy(batch);
    }
}

/* One sample at the origin, pressure 0.5, radii 2 to 10 (base radius 6): the hash of (0, 0) at
 * index 0 is 0, so the grain modulation is at its lowest, 1 - 0.45 G. */
typedef struct KindCase {
    int32_t kind;
    /* Expected radius; for kinds that start from the base radius that is 2 + (10 - 2) x 0.5 = 6
       times a factor for the kind and pressure. */
    float radius;
    float opacity;
    float aspect_ratio;
    float hardness;
    /* The options ask for grain 0, so a value above 0 is the kind's own minimum. */
    float grain;
} KindCase;

/* The default hardness 1, aspect ratio 1 and grain 0 leave each kind's own limits visible. For the
   pencil the radius is 6 x 0.65 = 3.9 and the opacity 0.8425 x 0.42 = 0.354. The dry brush has a
   modulation of 1 - 0.72 x 0.45 = 0.676, still under its ceiling of 0.72. The calligraphy pen
   gives a lone sample the plain maxRadius, whatever its pressure. */
static const KindCase kKindCases[] = {
    {CORVANE_INK_BRUSH_PRESSURE_PEN, 6.0f, 1.0f, 1.0f, 1.0f, 0.0f},
    {CORVANE_INK_BRUSH_BRUSH_PEN, 6.0f * ((0.76f + 0.34f * 0.5f) * 1.0f), 1.0f, 1.0f, 0.72f, 0.0f},
    {CORVANE_INK_BRUSH_CALLIGRAPHY_PEN, 10.0f, 1.0f, 1.0f, 1.0f, 0.0f},
    {CORVANE_INK_BRUSH_MARKER, 10.0f * (0.82f + 0.18f * 0.5f), 1.0f, 1.25f, 0.70f, 0.0f},
    {CORVANE_INK_BRUSH_PENCIL, 6.0f * (0.55f + 0.2f * 0.5f),
     (1.0f - 0.35f * 0.45f) * (0.18f + 0.48f * 0.5f), 1.0f, 0.45f, 0.35f},
    {CORVANE_INK_BRUSH_INK_BRUSH, 6.0f * (1.05f + 0.45f * 0.5f),
     (1.0f - 0.18f * 0.45f) * (0.68f + 0.32f * 0.5f), 1.35f, 0.55f, 0.18f},
    {CORVANE_INK_BRUSH_DRY_BRUSH, 6.0f * (0.95f + 0.34f * 0.5f),
     (1.0f - 0.72f * 0.45f) * (0.34f + 0.28f * 0.5f), 1.45f, 0.42f, 0.72f},
};

static void per_kind_rules(void) {
    for (size_t c = 0; c < sizeof kKindCases / sizeof kKindCases[0]; ++c) {
        const KindCase* kc = &kKindCases[c];
        /* The hash works on the bit patterns of the coordinates, so they have to be positive zero:
           with x = -0.0 the sign bit alone would give a noise of 0.5. */
        NativeInkInputSample sample = ink_pressure_sample(0, 0, 0, 0.5f);
        NativePressurePenOptions options = plain(kc->kind);
        options.minRadius = 2.0f;
        options.maxRadius = 10.0f;
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(&sample, 1, options, &batch), 0);
        /* The fields below are read from dabs[0], so any other count is reported and the case
           skipped, after releasing the batch. */
        if (batch.count != 1) {
            ink_fail(__FILE__, __LINE__, "kind %d: %zu dabs", kc->kind, batch.count);
            ink.batch_destroy(batch);
            continue;
        }
        const NativeInkDab* dab = &batch.dabs[0];
        /* Written with != so that a NaN in any of these fields also counts as a mismatch. */
        if (dab->radius != kc->radius || dab->opacity != kc->opacity ||
            dab->aspectRatio != kc->aspect_ratio || dab->hardness != kc->hardness ||
            dab->grain != kc->grain) {
            ink_fail(__FILE__, __LINE__,
                     "kind %d: radius %.9g opacity %.9g aspect %.9g hardness %.9g grain %.9g",
                     kc->kind, (double)dab->radius, (double)dab->opacity, (double)dab->aspectRatio,
                     (double)dab->hardness, (double)dab->grain);
        }
        ink.batch_destroy(batch);
    }
}

/* The grain hash of x = 1, y = 2 at index 1 is 0x3E08476D1CE565B9: noise 4065351 x 2^-24. */
static void grain_noise_example(void) {
    /* 4065351 is 0x3E0847, the top 24 bits of the hash. A float holds 24 significant bits, so
       neither the number nor its product with 2^-24 is rounded. */
    const float noise = 4065351.0f * 0x1p-24f;
    CHECK_FLOAT(noise, 0.2423138f);
    const float full = 1.0f; /* unreported pressure */
    /* With G = 0.35 the modulation is 0.8425 + 0.2423 x 0.1575 = 0.8807. The pencil multiplies it
       by 0.66, giving about 0.581, and the ink brush by 1. The dry brush gives 0.72 x 0.62 =
       0.4464. */
    const struct {
        int32_t kind;
        float opacity;
    } cases[] = {
        {CORVANE_INK_BRUSH_PENCIL,
         ((1.0f - 0.35f * 0.45f) + noise * 0.35f * 0.45f) * (0.18f + 0.48f * full)},
        {CORVANE_INK_BRUSH_INK_BRUSH,
         ((1.0f - 0.35f * 0.45f) + noise * 0.35f * 0.45f) * (0.68f + 0.32f * full)},
        /* Raised to G = 0.72 the modulation is 0.7545, capped at 0.72. */
        {CORVANE_INK_BRUSH_DRY_BRUSH, 0.72f * (0.34f + 0.28f * full)},
    };
    /* The first sample only serves to move (1, 2) to index 1, since the index is part of the hash. */
    NativeInkInputSample samples[2] = {ink_sample(-40, 7, 0), ink_sample(1, 2, 1000)};
    for (size_t c = 0; c < 3; ++c) {
        NativePressurePenOptions options = plain(cases[c].kind);
        /* This equals the pencil's minimum, exceeds the ink brush's 0.18 and is below the dry
           brush's 0.72, so only the last kind replaces it. */
        options.grain = 0.35f;
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(samples, 2, options, &batch), 0);
        if (batch.count == 2) {
            /* The noise depends on the exact bits of the position, so the example holds only if
               the sample arrives unmoved. */
            CHECK_FLOAT(batch.dabs[1].x, 1.0);
            CHECK_FLOAT(batch.dabs[1].y, 2.0);
            if (batch.dabs[1].opacity != cases[c].opacity) {
                ink_fail(__FILE__, __LINE__, "kind %d: opacity %.9g, expected %.9g", cases[c].kind,
                         (double)batch.dabs[1].opacity, (double)cases[c].opacity);
            }
        }
        ink.batch_destroy(batch);
    }
}

/* The grain hash written out independently from its definition, to cover the bits that the
 * worked example leaves at zero. */
static float reference_noise(double x, double y, uint64_t index) {
    uint64_t x_bits;
    uint64_t y_bits;
    /* Copying the bytes reads the bit pattern of a double without breaking the aliasing rules. */
    memcpy(&x_bits, &x, sizeof x_bits);
    memcpy(&y_bits, &y, sizeof y_bits);
    /* A rotation left by 17 bits; 47 is 64 - 17, so no bit of y is lost. */
    uint64_t rotated = (y_bits << 17) | (y_bits >> 47);
    /* Unsigned arithmetic wraps modulo 2^64, which the hash depends on. */
    uint64_t hash = x_bits * 0x9E3779B97F4A7C15u + rotated + index * 0xBF58476D1CE4E5B9u;
    /* The shift keeps the top 24 bits, which convert to float exactly, so the result lies in [0,
       1). */
    return (float)(hash >> 40) * 0x1p-24f;
}

/* Compares a whole pencil stroke with the reference hash, for several grain strengths. It works
   dab by dab because the default options neither smooth nor thin: dab i has the position and index
   of sample i. */
static void grain_noise_along_a_stroke(void) {
    enum { COUNT = 24 };
    NativeInkInputSample samples[COUNT];
    for (int i = 0; i < COUNT; ++i) {
        /* The fractional steps fill the low bits of the coordinates, and y turns negative from the
           fourth sample on, so the sign bit takes part too. */
        samples[i] = ink_sample(0.1 + 13.37 * i, 7.3 - 2.9 * i + 0.01 * i * i, (uint64_t)i * 500u);
    }
    /* None is below the pencil's minimum of 0.35, so the expected value can use them unchanged. */
    const float grains[] = {0.35f, 0.6f, 0.93f};
    for (size_t g = 0; g < 3; ++g) {
        NativePressurePenOptions options = plain(CORVANE_INK_BRUSH_PENCIL);
        options.grain = grains[g];
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(samples, COUNT, options, &batch), 0);
        CHECK_INT(batch.count, COUNT);
        for (size_t i = 0; i < batch.count && i < COUNT; ++i) {
            const float grain = grains[g];
            const float noise = reference_noise(samples[i].x, samples[i].y, i);
            /* The last factor is the pencil's opacity at full pressure, 0.66, because these
               samples report no pressure. */
            const float expected =
                ((1.0f - grain * 0.45f) + noise * grain * 0.45f) * (0.18f + 0.48f * 1.0f);
            if (batch.dabs[i].opacity != expected) {
                ink_fail(__FILE__, __LINE__, "grain %g dab %zu: opacity %.9g, expected %.9g",
                         (double)grain, i, (double)batch.dabs[i].opacity, (double)expected);
            }
        }
        ink.batch_destroy(batch);
    }
}

/* A marker's width ignores minRadius: 8.2 to 10 for radii 1 to 10. */
static void marker_width(void) {
    /* The expected radii are 8.2, 9.1 and 10. Starting from a base radius between 1 and 10 would
       give far narrower strokes at low pressure. */
    const float pressures[] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        NativeInkInputSample sample = ink_pressure_sample(0, 0, 0, pressures[i]);
        NativePressurePenOptions options = plain(CORVANE_INK_BRUSH_MARKER);
        options.minRadius = 1.0f;
        options.maxRadius = 10.0f;
        /* A ratio above the marker's minimum of 1.25 and a hardness below its cap of 0.70 must
           pass through unchanged. */
        options.footprintAspectRatio = 2.0f;
        options.hardness = 0.5f;
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(&sample, 1, options, &batch), 0);
        if (batch.count == 1) {
            CHECK_FLOAT(batch.dabs[0].radius, 10.0f * (0.82f + 0.18f * pressures[i]));
            CHECK_FLOAT(batch.dabs[0].aspectRatio, 2.0f);
            CHECK_FLOAT(batch.dabs[0].hardness, 0.5f);
        }
        ink.batch_destroy(batch);
    }
}

/* A stroke that exercises pressure, tilt, speed, smoothing and thinning. */
#define STROKE 40
/* Fills exactly STROKE entries, so the caller's array must be at least that long. The values come
   from fixed formulas, which lets tests compare separate runs. */
static void varied_stroke(NativeInkInputSample* samples) {
    for (int i = 0; i < STROKE; ++i) {
        double angle = 0.3 * i;
        /* The pressure stays between 0.05 and 0.95, so the neighbourhood of both ends of the range
           is covered without touching 0 or 1. */
        samples[i] =
            ink_pressure_sample(100.0 + 3.0 * i + 8.0 * cos(angle), 50.0 + 6.0 * sin(angle),
                                1000000u + (uint64_t)i * 4000u, (float)(0.5 + 0.45 * sin(0.7 * i)));
        /* Tilt is reported for six samples only (3, 10, 17, 24, 31 and 38), so the rotation source
           changes within the stroke. */
        if (i % 7 == 3) {
            samples[i].tiltAvailable = 1;
            samples[i].tiltX = 0.3f;
            samples[i].tiltY = -0.2f;
        }
    }
    /* One sample in the middle loses its pressure report while its pressure value stays in place. */
    samples[STROKE / 2].pressureAvailable = 0;
}

/* Moves the options away from their defaults so that the limits of the kinds take effect: an
   aspect ratio of 1.2 is below the marker's 1.25, a hardness of 0.9 is above the caps from 0.42 to
   0.72, and a grain of 0.1 is below the minimums from 0.18 to 0.72. */
static NativePressurePenOptions varied_options(int32_t kind) {
    NativePressurePenOptions options = plain(kind);
    options.minRadius = 1.5f;
    options.maxRadius = 6.0f;
    options.opacity = 0.85f;
    options.smoothing = 0.3f;
    options.resampleSpacing = 2.5f;
    options.startTaper = 0.2f;
    options.endTaper = 0.3f;
    options.velocityOpacity = 1.0f;
    options.footprintAspectRatio = 1.2f;
    options.rotationDegrees = 15.0f;
    options.hardness = 0.9f;
    options.grain = 0.1f;
    return options;
}

/* Bounds that follow from combining varied_options with a kind's own limits; changing the aspect
   ratio, hardness or grain there means changing the table too. */
typedef struct KindLimits {
    int32_t kind;
    /* The larger of the requested 1.2 and the kind's minimum. */
    float min_aspect;
    /* The smaller of the requested 0.9 and the kind's cap. */
    float max_hardness;
    float grain; /* every dab's grain */
} KindLimits;

static const KindLimits kLimits[] = {
    {CORVANE_INK_BRUSH_PRESSURE_PEN, 1.2f, 0.9f, 0.1f},
    {CORVANE_INK_BRUSH_BRUSH_PEN, 1.2f, 0.72f, 0.1f},
    {CORVANE_INK_BRUSH_CALLIGRAPHY_PEN, 1.2f, 0.9f, 0.0f},
    {CORVANE_INK_BRUSH_MARKER, 1.25f, 0.70f, 0.1f},
    {CORVANE_INK_BRUSH_PENCIL, 1.2f, 0.45f, 0.35f},
    {CORVANE_INK_BRUSH_INK_BRUSH, 1.35f, 0.55f, 0.18f},
    {CORVANE_INK_BRUSH_DRY_BRUSH, 1.45f, 0.42f, 0.72f},
};

/* Runs the varied stroke through each kind twice and checks repeatability, the dab count, the end
   points and the range of the fields. */
static void kind_invariants(void) {
    NativeInkInputSample samples[STROKE];
    varied_stroke(samples);
    for (size_t k = 0; k < sizeof kLimits / sizeof kLimits[0]; ++k) {
        const KindLimits* limits = &kLimits[k];
        NativeDabBatch batch = {NULL, 0};
        NativeDabBatch again = {NULL, 0};
        CHECK_INT(ink_process(samples, STROKE, varied_options(limits->kind), &batch), 0);
        CHECK_INT(ink_process(samples, STROKE, varied_options(limits->kind), &again), 0);
        /* Two runs on the same input must agree, so state kept from one call to the next would
           show up here. */
        if (!ink_same_dabs(batch, again)) {
            ink_fail(__FILE__, __LINE__, "kind %d: repeated call differs", limits->kind);
        }
        /* The calligraphy pen keeps every sample despite the spacing of 2.5; the other kinds must
           drop some but keep at least two. */
        if (limits->kind == CORVANE_INK_BRUSH_CALLIGRAPHY_PEN) {
            CHECK_INT(batch.count, STROKE);
        } else if (batch.count < 2 || batch.count >= STROKE) {
            ink_fail(__FILE__, __LINE__, "kind %d: %zu dabs, expected a thinned stroke",
                     limits->kind, batch.count);
        }
        if (batch.count >= 2) {
            const NativeInkDab* last = &batch.dabs[batch.count - 1];
            /* The comparison is exact: smoothing and thinning may change the inside of the stroke,
               but its two end points stay where the pen put them. */
            CHECK(batch.dabs[0].x == samples[0].x && batch.dabs[0].y == samples[0].y);
            CHECK(last->x == samples[STROKE - 1].x && last->y == samples[STROKE - 1].y);
        }
        for (size_t i = 0; i < batch.count; ++i) {
            const NativeInkDab* d = &batch.dabs[i];
            /* The conditions are negated comparisons because a NaN makes >= and <= false, so it is
               caught here; a plain < or > would let it pass. */
            if (!(d->radius >= 0.1f) || !(d->opacity >= 0.0f && d->opacity <= 1.0f) ||
                !(d->velocity >= 0.0f) || !isfinite(d->velocity) ||
                !(d->aspectRatio >= limits->min_aspect) || !(d->hardness <= limits->max_hardness) ||
                d->grain != limits->grain || !isfinite(d->rotation)) {
                ink_fail(__FILE__, __LINE__,
                         "kind %d dab %zu: radius %g opacity %g velocity %g aspect %g hardness %g "
                         "grain %g rotation %g",
                         limits->kind, i, (double)d->radius, (double)d->opacity,
                         (double)d->velocity, (double)d->aspectRatio, (double)d->hardness,
                         (double)d->grain, (double)d->rotation);
                /* One report per kind is enough; the batches are still released after the loop. */
                break;
            }
        }
        ink.batch_destroy(batch);
        ink.batch_destroy(again);
    }
}

/* With no smoothing, taper or fading the pressure after the curve is the sample's own, so the dry
 * brush's opacity factor can be checked against its ceiling dab by dab. */
static void dry_brush_ceiling(void) {
    NativeInkInputSample samples[STROKE];
    varied_stroke(samples);
    for (int i = 0; i < STROKE; ++i) {
        /* The varied stroke leaves one sample without reported pressure. It would count as full
           pressure, while the check below reads the stored value, so the flag is set again. */
        samples[i].pressureAvailable = 1;
    }
    /* 0 and 0.5 are raised to the dry brush's minimum of 0.72, while 1 is kept and gives the
       widest swing in modulation. */
    const float grains[] = {0.0f, 0.5f, 1.0f};
    for (size_t g = 0; g < 3; ++g) {
        NativePressurePenOptions options = plain(CORVANE_INK_BRUSH_DRY_BRUSH);
        options.grain = grains[g];
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(samples, STROKE, options, &batch), 0);
        CHECK_INT(batch.count, STROKE);
        for (size_t i = 0; i < batch.count && i < STROKE; ++i) {
            const float p = samples[i].pressure;
            /* At pressure 0.5 the limit is 0.72 x 0.48 = 0.3456. It is an upper bound, since the
               noise can leave a dab lighter. */
            if (!(batch.dabs[i].opacity <= 0.72f * (0.34f + 0.28f * p)) ||
                !(batch.dabs[i].grain >= 0.72f)) {
                ink_fail(__FILE__, __LINE__, "grain %g dab %zu: opacity %.9g grain %.9g",
                         (double)grains[g], i, (double)batch.dabs[i].opacity,
                         (double)batch.dabs[i].grain);
            }
        }
        ink.batch_destroy(batch);
    }
}

static void unknown_kinds_act_as_pressure_pen(void) {
    NativeInkInputSample samples[STROKE];
    varied_stroke(samples);
    NativeDabBatch reference = {NULL, 0};
    /* One pressure pen result serves every comparison, so it is released only after the loop. */
    CHECK_INT(
        ink_process(samples, STROKE, varied_options(CORVANE_INK_BRUSH_PRESSURE_PEN), &reference),
        0);
    /* Values on both sides of the valid range and both extremes of int32_t, so a check of one
       bound only would not be enough. */
    const int32_t unknown[] = {9, -1, 7, INT32_MIN, INT32_MAX};
    for (size_t k = 0; k < sizeof unknown / sizeof unknown[0]; ++k) {
        NativeDabBatch batch = {NULL, 0};
        CHECK_INT(ink_process(samples, STROKE, varied_options(unknown[k]), &batch), 0);
        if (!ink_same_dabs(batch, reference)) {
            ink_fail(__FILE__, __LINE__, "brushKind %d differs from the pressure pen", unknown[k]);
        }
        ink.batch_destroy(batch);
    }
    ink.batch_destroy(reference);
}

/* Every float option set to NaN or an infinity, for every kind: no crash, and every dab field that
 * a clamp bounds stays in its range. */
static void non_finite_options(void) {
    NativeInkInputSample samples[STROKE];
    varied_stroke(samples);
    const float values[] = {NAN, INFINITY, -INFINITY};
    /* Relies on the kinds being numbered without gaps from 0 up to the dry brush. */
    for (int32_t kind = 0; kind <= CORVANE_INK_BRUSH_DRY_BRUSH; ++kind) {
        /* Steps through the options struct one float at a time. This assumes 4-byte fields without
           padding; adding a wider field or another integer would require a change here. */
        for (size_t offset = 0; offset < sizeof(NativePressurePenOptions);
             offset += sizeof(float)) {
            /* The kind is an integer, and float bits written over it would select another brush. */
            if (offset == offsetof(NativePressurePenOptions, brushKind)) {
                continue;
            }
            for (size_t v = 0; v < 3; ++v) {
                /* The options are rebuilt for each value, so just one field at a time is not
                   finite. */
                NativePressurePenOptions options = varied_options(kind);
                memcpy((char*)&options + offset, &values[v], sizeof(float));
                NativeDabBatch batch = {NULL, 0};
                int32_t status = ink_process(samples, STROKE, options, &batch);
                /* Such options are not an error: the call must report success and still deliver at
                   least the two ends of the stroke. */
                int bad = status != CORVANE_INK_STATUS_OK || batch.count < 2;
                for (size_t i = 0; !bad && i < batch.count; ++i) {
                    const NativeInkDab* d = &batch.dabs[i];
                    /* Radius and aspect ratio have only a lower bound, so an infinite one is
                       accepted while NaN is not. Rotation is left out. */
                    bad = !isfinite(d->x) || !isfinite(d->y) || !(d->radius >= 0.1f) ||
                          !(d->opacity >= 0.0f && d->opacity <= 1.0f) ||
                          !(d->hardness >= 0.0f && d->hardness <= 1.0f) ||
                          !(d->grain >= 0.0f && d->grain <= 1.0f) || !(d->aspectRatio >= 1.0f) ||
                          !isfinite(d->velocity);
                }
                if (bad) {
                    ink_fail(__FILE__, __LINE__, "kind %d, option at offset %zu = %g: status %d",
                             kind, offset, (double)values[v], status);
                }
                ink.batch_destroy(batch);
            }
        }
    }
}

/* The tests build their own samples and options and release their batches, so none of them needs
   another to run first. */
void brush_suite(void) {
    one_pressure_pen_sample();
    taper_floor_and_speed();
    taper_profiles();
    shortest_start_taper();
    speed_fading();
    brush_pen_damping();
    rotation_rules();
    per_kind_rules();
    grain_noise_example();
    grain_noise_along_a_stroke();
    marker_width();
    kind_invariants();
    dry_brush_ceiling();
    unknown_kinds_act_as_pressure_pen();
    non_finite_options();
}
