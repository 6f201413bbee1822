#include "app/controllers/SerialChain.h"

#include <exception>
#include <utility>

namespace corvane {

SerialChain::SerialChain()
    : tail_(toolkit::Future<void>::ready({}, toolkit::Executor::requireCurrent())) {}

toolkit::Future<bool> SerialChain::enqueue(Step step) {
    toolkit::Future<bool> link = tail_.then([step = std::move(step)] { return step(); });
    tail_ = link.then([](bool) {}).recover([](const std::exception_ptr&) {});
    return link;
}

}  // namespace corvane
