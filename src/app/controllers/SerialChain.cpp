/*
 * Starts the chain with a settled tail, so the first step has nothing to wait for.
 */
#include "app/controllers/SerialChain.h"

namespace corvane {

SerialChain::SerialChain()
    : tail_(toolkit::Future<void>::ready({}, toolkit::Executor::requireCurrent())) {}

}  // namespace corvane
