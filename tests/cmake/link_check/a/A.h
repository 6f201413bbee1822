/*
 * Declares a() without a body, so callers must link A.cpp.
 */
#pragma once

int a();
