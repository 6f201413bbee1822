/* Shared support of the pen-dynamics C tests: the library opened with dlopen, checks that record
 * failures and carry on, and builders for samples and options. */
#ifndef INK_TEST_SUPPORT_H
#define INK_TEST_SUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include "corvane_ink.h"

typedef struct InkLibrary {
    void* handle;
    corvane_ink_engine_create_fn engine_create;
    corvane_ink_engine_destroy_fn engine_destroy;
    corvane_ink_process_pressure_pen_fn process;
    corvane_ink_dab_batch_destroy_fn batch_destroy;
    void* engine;
} InkLibrary;

extern InkLibrary ink;

/* Opens the library at `path` and binds the four functions by name; 0 on success. */
int ink_open(const char* path);
void ink_close(void);

extern int ink_failures;
void ink_fail(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#define CHECK(condition)                                    \
    do {                                                    \
        if (!(condition)) {                                 \
            ink_fail(__FILE__, __LINE__, "%s", #condition); \
        }                                                   \
    } while (0)

#define CHECK_INT(actual, expected)                                                           \
    do {                                                                                      \
        long long check_actual_ = (long long)(actual);                                        \
        long long check_expected_ = (long long)(expected);                                    \
        if (check_actual_ != check_expected_) {                                               \
            ink_fail(__FILE__, __LINE__, "%s is %lld, expected %lld", #actual, check_actual_, \
                     check_expected_);                                                        \
        }                                                                                     \
    } while (0)

/* Exact comparison: the library's results must repeat to the last bit on every machine. */
#define CHECK_FLOAT(actual, expected)                                                         \
    do {                                                                                      \
        double check_actual_ = (double)(actual);                                              \
        double check_expected_ = (double)(expected);                                          \
        if (!(check_actual_ == check_expected_)) {                                            \
            ink_fail(__FILE__, __LINE__, "%s is %.9g, expected %.9g", #actual, check_actual_, \
                     check_expected_);                                                        \
        }                                                                                     \
    } while (0)

/* A pen sample without pressure, tilt or azimuth. */
NativeInkInputSample ink_sample(double x, double y, uint64_t timestamp_micros);
NativeInkInputSample ink_pressure_sample(double x, double y, uint64_t timestamp_micros,
                                         float pressure);

/* Neutral options: identity pressure curve, no smoothing, thinning, taper or speed fading,
 * radii 2 to 8, full opacity and hardness, no grain, round footprint. */
NativePressurePenOptions ink_options(int32_t brush_kind);

/* One call with the opened engine. */
int32_t ink_process(const NativeInkInputSample* samples, size_t count,
                    NativePressurePenOptions options, NativeDabBatch* out);

/* Bitwise equality of the written fields of two batches (the padding is unspecified). */
int ink_same_dabs(NativeDabBatch a, NativeDabBatch b);

/* The suites, each returning nothing and recording failures through the checks. */
void interface_suite(void);
void input_suite(void);
void pressure_suite(void);
void smoothing_suite(void);
void brush_suite(void);
void calligraphy_suite(void);

#endif
