/*
 * Declares b() and brings inlineA() to B.cpp through its include.
 */
#pragma once

#include "a/Inline.h"

int b();
