#include "b/B.h"

int b() {
    return a() + 1;
}
