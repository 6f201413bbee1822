/* Runs the pen-dynamics C tests against the library file given on the command line, the way the
 * App loads it: by path, binding the four functions by name.
 * Usage: corvane_ink_tests LIBRARY [SUITE] */
#include <stdio.h>
#include <string.h>

#include "ink_test_support.h"

typedef struct Suite {
    const char* name;
    void (*run)(void);
} Suite;

static const Suite kSuites[] = {
    {"interface", interface_suite}, {"input", input_suite}, {"pressure", pressure_suite},
    {"smoothing", smoothing_suite}, {"brush", brush_suite}, {"calligraphy", calligraphy_suite},
};

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s LIBRARY [SUITE]\n", argv[0]);
        return 2;
    }
    if (ink_open(argv[1]) != 0) {
        ink_close();
        return 1;
    }
    int ran = 0;
    for (size_t i = 0; i < sizeof kSuites / sizeof kSuites[0]; ++i) {
        if (argc == 3 && strcmp(argv[2], kSuites[i].name) != 0) {
            continue;
        }
        int before = ink_failures;
        kSuites[i].run();
        printf("%-12s %s\n", kSuites[i].name, ink_failures == before ? "ok" : "FAILED");
        ++ran;
    }
    ink_close();
    if (ran == 0) {
        fprintf(stderr, "unknown suite %s\n", argv[2]);
        return 2;
    }
    return ink_failures == 0 ? 0 : 1;
}
