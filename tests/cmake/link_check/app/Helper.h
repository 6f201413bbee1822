/*
 * Doubles a() to 2, so including code needs a() linked.
 */
#pragma once

#include "a/A.h"

inline int helper() {
    return a() * 2;
}
