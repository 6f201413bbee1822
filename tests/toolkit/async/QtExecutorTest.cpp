#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "toolkit/async/QtExecutor.h"

using namespace std::chrono_literals;

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "qt_executor_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

}  // namespace

// At exit the engine discards what is still queued while the objects those jobs hold can still
// go cleanly: a job that is dropped must be destroyed then, not later, and never run.
TEST(QtExecutorTest, DiscardPendingDestroysQueuedTimedAndCancelledJobsWithoutRunningThem) {
    application();
    toolkit::QtExecutor executor;
    int ran = 0;
    const auto held = std::make_shared<int>(0);
    executor.post([&ran, held] { ++ran; });
    executor.postDelayed(0ms, [&ran, held] { ++ran; });
    executor.cancel(executor.postDelayed(0ms, [&ran, held] { ++ran; }));
    ASSERT_EQ(held.use_count(), 4);

    executor.discardPending();
    EXPECT_EQ(held.use_count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);

    // The executor goes on taking work afterwards.
    executor.post([&ran] { ++ran; });
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}
