/*
 * Computes b() as 3 + 1 = 4 without calling a().
 */
#include "b/B.h"

int b() {
    return inlineA() + 1;
}
