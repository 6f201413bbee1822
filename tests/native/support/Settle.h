#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <optional>

#include "toolkit/async/Future.h"
#include "toolkit/async/ManualExecutor.h"

namespace corvane::testing {

// Runs the executor until nothing is left and gives the future's value; a test failure (and
// nothing) when the future did not settle or settled with an error.
template <class T>
std::optional<T> settle(toolkit::ManualExecutor& executor, const toolkit::Future<T>& future) {
    executor.runUntilIdle();
    const auto* outcome = future.peek();
    if (outcome == nullptr) {
        ADD_FAILURE() << "the future never settled";
        return std::nullopt;
    }
    if (!outcome->hasValue()) {
        try {
            std::rethrow_exception(outcome->error());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the future failed: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "the future failed";
        }
        return std::nullopt;
    }
    return outcome->value();
}

// Runs the executor until nothing is left and gives the future's error (null when it did not
// settle with one, which is a test failure).
template <class T>
std::exception_ptr settleError(toolkit::ManualExecutor& executor,
                               const toolkit::Future<T>& future) {
    executor.runUntilIdle();
    const auto* outcome = future.peek();
    if (outcome == nullptr || outcome->hasValue()) {
        ADD_FAILURE() << "the future did not fail";
        return nullptr;
    }
    return outcome->error();
}

}  // namespace corvane::testing
