#include "rendering/FreeThreads.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QThreadPool>

namespace corvane {
namespace {

// Each piece of the work is done once, by whichever run takes it, and the call returns only
// after every run that took a piece is done with it; over and over, as paints follow each other
// (helpers from one call may still be waking up when the next begins).
TEST(FreeThreadsTest, EveryPieceIsDoneOnceBeforeTheCallReturns) {
    constexpr int kPieces = 400;
    for (const int helpers : {0, 1, 3, 63}) {
        SCOPED_TRACE(helpers);
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> done(kPieces);
            std::atomic<int> next{0};
            runOnFreeThreads(helpers, [&] {
                for (int piece = next++; piece < kPieces; piece = next++) {
                    if (piece % 97 == 0) {
                        std::this_thread::yield();
                    }
                    done[static_cast<std::size_t>(piece)].fetch_add(1);
                }
            });
            for (int piece = 0; piece < kPieces; ++piece) {
                ASSERT_EQ(done[static_cast<std::size_t>(piece)].load(), 1) << piece;
            }
        }
    }
}

// Helpers woken ahead wait for the work and take part in it as helpers woken with it do; helpers
// woken for work that never comes go back to the pool.
TEST(FreeThreadsTest, HelpersWokenAheadJoinTheWorkOrGoBack) {
    constexpr int kPieces = 400;
    for (const bool work : {true, false}) {
        SCOPED_TRACE(work);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> done(kPieces);
            std::atomic<int> next{0};
            {
                FreeThreads helpers(7);
                // Some steps of the caller's own, long enough for helpers to be up and waiting.
                std::this_thread::sleep_for(std::chrono::microseconds(round * 50));
                if (work) {
                    helpers.run([&] {
                        for (int piece = next++; piece < kPieces; piece = next++) {
                            done[static_cast<std::size_t>(piece)].fetch_add(1);
                        }
                    });
                }
            }
            for (int piece = 0; piece < kPieces; ++piece) {
                ASSERT_EQ(done[static_cast<std::size_t>(piece)].load(), work ? 1 : 0) << piece;
            }
        }
    }
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
}

// With no free thread in the pool, the work runs here alone.
TEST(FreeThreadsTest, WithoutFreeThreadsTheWorkRunsOnThisThread) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const std::thread::id here = std::this_thread::get_id();
    std::atomic<int> runs{0};
    std::atomic<bool> elsewhere{false};
    runOnFreeThreads(7, [&] {
        ++runs;
        elsewhere = elsewhere || std::this_thread::get_id() != here;
    });
    pool->setMaxThreadCount(threads);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(elsewhere.load());
}

}  // namespace
}  // namespace corvane
