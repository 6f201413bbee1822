/*
 * Exits with helper() plus b(), which is 2 + 4 = 6.
 */
#include "Helper.h"
#include "b/B.h"

int main() {
    return helper() + b();
}
