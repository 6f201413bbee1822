#pragma once

#include "a/A.h"

int b();
