/*
 * Checks when a list of click regions is sent to the host and what is remembered of the answer.
 * The fixture plays the host: a send stores the list and hands out a promise's future, and
 * answer() settles that promise and runs the executor, which delivers the outcome. publish()
 * returns a Decision at once, while applied, in-flight and rejected state change as answers
 * arrive. The panel revision, shared by requests and the publisher's callback, tells whether an
 * answer still concerns the same panel.
 */
#include "ui/InteractiveRegionPublisher.h"

#include <deque>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

using Decision = InteractiveRegionPublisher::Decision;
using Regions = std::vector<OverlayInteractiveRegion>;

const Regions kToolbar{{271, 12, 1009, 116}};
const Regions kToolbarAndPanel{{271, 12, 1009, 116}, {271, 124, 551, 708}};

class InteractiveRegionPublisherTest : public testing::Test {
  protected:
    InteractiveRegionPublisherTest()
        : publisher_(
              [this](Regions regions, double) {
                  sent_.push_back(std::move(regions));
                  // A deque grows at its end without moving the promises already in it, so earlier
                  // sends stay answerable by index, in any order.
                  answers_.emplace_back(executor_);
                  return answers_.back().future();
              },
              [this] { return revision_; },
              [this](const InteractiveRegionPublisher::Outcome& outcome) {
                  outcomes_.push_back(outcome);
              }) {}

    InteractiveRegionPublisher::Request request(const Regions& regions, double ratio = 1.0) const {
        return {.regions = regions, .devicePixelRatio = ratio, .panelRevision = revision_};
    }
    // The index is the order of sending, from 0. Setting the value is not enough: the outcome is
    // delivered by the executor, so it must run before anything is checked.
    void answer(std::size_t index, bool accepted) {
        answers_.at(index).setValue(accepted);
        executor_.runUntilIdle();
    }

    toolkit::ManualExecutor executor_;
    std::int64_t revision_ = 0;
    std::vector<Regions> sent_;
    std::deque<toolkit::Promise<bool>> answers_;
    std::vector<InteractiveRegionPublisher::Outcome> outcomes_;
    // Declared last, so it is built after the members its callbacks use and destroyed before them.
    InteractiveRegionPublisher publisher_;
};

TEST_F(InteractiveRegionPublisherTest, SendsOnlyWhatTheHostHasNotGot) {
    EXPECT_EQ(publisher_.publish(request(kToolbar), false), Decision::sent);
    // Passing true does not force a second send: a list in flight or already applied is still held
    // back. It matters only for a list the host has refused.
    EXPECT_EQ(publisher_.publish(request(kToolbar), true), Decision::sameInFlight);
    EXPECT_EQ(publisher_.appliedDevicePixelRatio(), std::nullopt) << "nothing accepted yet";
    answer(0, true);
    EXPECT_EQ(publisher_.appliedDevicePixelRatio(), 1.0);
    EXPECT_EQ(publisher_.publish(request(kToolbar), true), Decision::alreadyApplied);
    EXPECT_EQ(publisher_.publish(request(kToolbar, 2.0), false), Decision::sent)
        << "the same rectangles at another pixel ratio are news";
    EXPECT_EQ(sent_.size(), 2U);
    answer(1, true);
    EXPECT_EQ(publisher_.appliedDevicePixelRatio(), 2.0);
}

TEST_F(InteractiveRegionPublisherTest, ANewerRequestSupersedesAnOlderAnswer) {
    publisher_.publish(request(kToolbar), false);
    publisher_.publish(request(kToolbarAndPanel), false);
    answer(1, true);
    // The answers come in reverse order of sending. The second list is applied first, and the late
    // refusal of the first yields no outcome and leaves the applied list alone.
    answer(0, false);  // late, and about a list nobody wants any more
    ASSERT_EQ(outcomes_.size(), 1U);
    EXPECT_TRUE(outcomes_.front().accepted);
    EXPECT_EQ(publisher_.appliedRegions(), kToolbarAndPanel);
    EXPECT_FALSE(publisher_.inFlight().has_value());
}

TEST_F(InteractiveRegionPublisherTest, ARefusedListWaitsForARetry) {
    publisher_.publish(request(kToolbar), false);
    answer(0, false);
    ASSERT_EQ(outcomes_.size(), 1U);
    EXPECT_EQ(outcomes_.front().failureCode, "rejected");
    EXPECT_TRUE(outcomes_.front().sameRevision);
    EXPECT_TRUE(publisher_.appliedRegions().empty()) << "nothing counts as held any more";
    EXPECT_EQ(publisher_.appliedDevicePixelRatio(), std::nullopt);
    // With false a remembered refusal blocks the same list; with true it is sent again, and
    // acceptance then clears the refusal.
    EXPECT_EQ(publisher_.publish(request(kToolbar), false), Decision::knownRejected);
    EXPECT_EQ(publisher_.publish(request(kToolbar), true), Decision::sent);
    answer(1, true);
    EXPECT_FALSE(publisher_.rejected().has_value());
}

TEST_F(InteractiveRegionPublisherTest, ARefusalForAnOlderPanelIsNotRemembered) {
    publisher_.publish(request(kToolbarAndPanel), false);
    // The request carries revision 0 and the callback now returns 1, so the refusal is reported
    // with sameRevision false and does not block a later send.
    ++revision_;  // the panel closed while the host answered
    answer(0, false);
    ASSERT_EQ(outcomes_.size(), 1U);
    EXPECT_FALSE(outcomes_.front().sameRevision);
    EXPECT_FALSE(publisher_.rejected().has_value());
}

TEST(InteractiveRegionPublisherFailureTest, ACallThatThrowsIsAnUnexpectedFailure) {
    toolkit::ManualExecutor executor;
    std::vector<InteractiveRegionPublisher::Outcome> outcomes;
    InteractiveRegionPublisher publisher(
        [](Regions, double) -> toolkit::Future<bool> { throw std::runtime_error("host gone"); },
        [] { return std::int64_t{0}; },
        [&](const InteractiveRegionPublisher::Outcome& outcome) { outcomes.push_back(outcome); });
    // The throw happens inside publish(), yet the caller still sees sent. The failure takes the
    // same path as an answer and is told in an executor turn.
    EXPECT_EQ(publisher.publish({.regions = kToolbar}, false), Decision::sent);
    EXPECT_TRUE(outcomes.empty()) << "never told inside the call";
    executor.runUntilIdle();
    ASSERT_EQ(outcomes.size(), 1U);
    EXPECT_EQ(outcomes.front().failureCode, "unexpected");
}

}  // namespace
}  // namespace corvane
