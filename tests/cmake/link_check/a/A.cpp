/*
 * Supplies a(), whose value 1 reaches main through helper().
 */
#include "a/A.h"

int a() {
    return 1;
}
