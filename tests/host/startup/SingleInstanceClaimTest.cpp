/*
 * Drives claimSingleInstance over a real lock file but with a simulated clock, so a wait of two
 * seconds takes no real time. The fixture supplies the callbacks: an ask records the current time
 * and may run a hook, and a pause just moves the clock forward. A test that wants a running host
 * takes the lock first and keeps it, then makes its claim and looks at which alternative came back
 * and after how many asks.
 */
#include "host/startup/SingleInstanceClaim.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "support/ScratchFolder.h"

namespace corvane::host {
namespace {

using namespace std::chrono_literals;
using corvane::testing::ScratchFolder;

// A start that finds the lock taken, on virtual time: `answerAt` tells at which ask (counted
// from 1) the running host answers, if ever; `onAsk` runs at each ask.
class ClaimFixture {
  public:
    ClaimFixture() : path_(instanceLockPath(scratch_ / "support")) {}

    const std::filesystem::path& path() const { return path_; }

    std::variant<BoardInstanceLock, RunningHost, InstanceLockError> claim(
        std::optional<int> answerAt, const std::function<void(int)>& onAsk = {}) {
        return claimSingleInstance(
            path_,
            [this, answerAt, onAsk] {
                // Recorded before the hook and the answer, so the first ask already counts as 1 in
                // both.
                asks.push_back(now_);
                if (onAsk) {
                    onAsk(static_cast<int>(asks.size()));
                }
                // With answerAt 4, asks 1 to 3 get no and the fourth gets yes. Without a value
                // every ask gets no.
                return answerAt && static_cast<int>(asks.size()) >= *answerAt;
            },
            RunningHostWait{
                .bound = 2s,
                .interval = 50ms,
                .now = [this] { return now_; },
                .pause = [this](std::chrono::microseconds span) { now_ += span; },
            });
    }

    std::vector<toolkit::MonotonicTime> asks;  // when each ask came

  private:
    // Must stay declared before path_, because members are initialised in this order and path_ is
    // built from the scratch folder.
    ScratchFolder scratch_;
    std::filesystem::path path_;
    toolkit::MonotonicTime now_{1s};
};

// The returned lock plays the running host, so the caller has to keep it alive for as long as that
// host should run. A refused lock is a failure here too.
std::optional<BoardInstanceLock> holderOf(const std::filesystem::path& path) {
    auto opened = BoardInstanceLock::open(path);
    auto* lock = std::get_if<BoardInstanceLock>(&opened);
    if (lock == nullptr || !lock->acquired()) {
        ADD_FAILURE() << "the holder did not get the lock";
        return std::nullopt;
    }
    return std::move(*lock);
}

TEST(SingleInstanceClaimTest, FreeLockIsTakenWithoutAskingAnyone) {
    ClaimFixture start;
    // An answer is ready at the first ask, so a claim that asked before trying the lock would show
    // up in asks.
    auto claim = start.claim(1);
    ASSERT_TRUE(std::holds_alternative<BoardInstanceLock>(claim));
    EXPECT_TRUE(std::get<BoardInstanceLock>(claim).acquired());
    EXPECT_TRUE(start.asks.empty());
}

TEST(SingleInstanceClaimTest, RunningHostIsAskedUntilItAnswersWithinTheBound) {
    const struct {
        const char* what;
        std::optional<int> answerAt;
        bool asked;
        std::size_t asks;
    } cases[] = {
        {"answers at once", 1, true, 1},
        {"has its window a moment later", 4, true, 4},
        // Asked at 0, 50 ms, ... and a last time at the bound of 2 s.
        {"never answers", std::nullopt, false, 41},
    };
    for (const auto& host : cases) {
        SCOPED_TRACE(host.what);
        ClaimFixture start;
        const auto holder = holderOf(start.path());
        ASSERT_TRUE(holder);
        auto claim = start.claim(host.answerAt);
        const auto* running = std::get_if<RunningHost>(&claim);
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(running->asked, host.asked);
        // Stops the test on a wrong count, since front and back below need a vector that is not
        // empty.
        ASSERT_EQ(start.asks.size(), host.asks);
        // Asks are one pause apart, so 4 asks span 150 ms and 41 asks span 40 pauses, exactly the
        // bound of 2 s.
        EXPECT_EQ(start.asks.back() - start.asks.front(), 50ms * static_cast<int>(host.asks - 1));
        // The running host's lock is untouched.
        auto again = BoardInstanceLock::open(start.path());
        ASSERT_TRUE(std::holds_alternative<BoardInstanceLock>(again));
        EXPECT_FALSE(std::get<BoardInstanceLock>(again).acquired());
    }
}

TEST(SingleInstanceClaimTest, HostThatEndsWhileAStartWaitsLeavesTheLockToIt) {
    ClaimFixture start;
    auto holder = holderOf(start.path());
    ASSERT_TRUE(holder);
    // The hook frees the lock during the third ask, which itself still gets no. A total of 3 shows
    // that the lock is tried again before any fourth ask.
    auto claim = start.claim(std::nullopt, [&holder](int ask) {
        if (ask == 3) {
            holder.reset();
        }
    });
    ASSERT_TRUE(std::holds_alternative<BoardInstanceLock>(claim));
    EXPECT_TRUE(std::get<BoardInstanceLock>(claim).acquired());
    EXPECT_EQ(start.asks.size(), 3u);
}

TEST(SingleInstanceClaimTest, LockThatCannotBeTriedIsAnErrorWithoutAskingAnyone) {
    ClaimFixture start;
    // A folder at the lock file's own path makes the open fail, which is different from finding
    // the lock taken.
    std::filesystem::create_directories(start.path());
    auto claim = start.claim(1);
    ASSERT_TRUE(std::holds_alternative<InstanceLockError>(claim));
    EXPECT_EQ(std::get<InstanceLockError>(claim).code, EISDIR);
    EXPECT_TRUE(start.asks.empty());
}

}  // namespace
}  // namespace corvane::host
