/*
 * Checks how one system event channel from the host is split into two streams, ink samples and
 * cancellations, that share a single host subscription. Listeners turn what they receive into
 * short words, so order, repeats, errors and endings can be compared as plain lists. Each test
 * listens and runs the executor before the host sends anything, then runs it again to deliver. The
 * feature flag shuts off samples only.
 */
#include "native/MacOSNativeInputService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "native/support/FakeNativeHost.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/ChannelException.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using toolkit::Map;
using toolkit::Value;

constexpr NativeInputFeatureFlag kOn{true, NativeInputFeatureFlag::kEnvironmentSource};
constexpr NativeInputFeatureFlag kOff{false, NativeInputFeatureFlag::kEnvironmentSource};

// The timestamp is 1000 times the sequence, so the words a listener records show which sample it
// was: sequence 2 is seen as "sample:2000".
Map sample(std::int64_t sequence) {
    return Map{{"type", "input:sample"},
               {"pointerId", 1},
               {"sequence", sequence},
               {"x", 5.0},
               {"y", 6.0},
               {"timestampMicros", 1000 * sequence},
               {"pressure", 0.5},
               {"pressureAvailable", true},
               {"deviceKind", "pen"},
               {"source", "global"}};
}

// What one listener saw: sample sequences as "sample:<µs>", cancellations by reason,
// "error" and "done".
template <class T>
struct Seen {
    std::vector<std::string> seen;
    toolkit::Subscription subscription;

    // The three callbacks capture this object's address, so a Seen must not be copied or moved
    // while it listens.
    void listen(const toolkit::Stream<T>& stream) {
        subscription = stream.listen([this](const T& value) { seen.push_back(describe(value)); },
                                     [this](std::exception_ptr) { seen.push_back("error"); },
                                     [this] { seen.push_back("done"); });
    }
    static std::string describe(const InkInputSample& sample) {
        return "sample:" + std::to_string(sample.timestampMicros());
    }
    // The switch has no default, which lets a compiler warn when a reason is added. The "?" is
    // reached only by a value outside the three listed.
    static std::string describe(const InputCancelEvent& event) {
        switch (event.reason) {
            case InputCancelReason::focusLost:
                return "focusLost";
            case InputCancelReason::displayChanged:
                return "displayChanged";
            case InputCancelReason::timeout:
                return "timeout";
        }
        return "?";
    }
};

class MacOSNativeInputServiceTest : public ::testing::Test {
  protected:
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    testing::FakeNativeHost host{link.host()};
};

TEST_F(MacOSNativeInputServiceTest, EachListenerGetsEachSampleOnce) {
    MacOSNativeInputService service(link.app(), kOn);
    Seen<InkInputSample> first;
    Seen<InkInputSample> second;
    first.listen(service.inkSamples());
    second.listen(service.inkSamples());
    executor.runUntilIdle();
    // Sequence 1 is sent twice and must be seen once. The repeat has to be judged once for the
    // shared stream: if each listener were checked against the same last sequence, the second one
    // would find every sample already used.
    for (const std::int64_t sequence : {1, 1, 2, 3}) {
        host.systemEvents().send(sample(sequence));
    }
    // A message of another type on the same channel is neither a sample nor an error, so it leaves
    // no trace in either list.
    host.systemEvents().send(Map{{"type", "input:permissionRequired"}});
    executor.runUntilIdle();

    const std::vector<std::string> expected = {"sample:1000", "sample:2000", "sample:3000"};
    EXPECT_EQ(first.seen, expected);
    EXPECT_EQ(second.seen, expected);
}

TEST_F(MacOSNativeInputServiceTest, BothStreamsShareOneListenOneCancelAndTheErrors) {
    MacOSNativeInputService service(link.app(), kOn);
    Seen<InkInputSample> samples;
    Seen<InputCancelEvent> cancellations;
    samples.listen(service.inkSamples());
    cancellations.listen(service.cancellations());
    executor.runUntilIdle();
    // The second stream joins the subscription of the first, although the two deliver different
    // types.
    EXPECT_EQ(host.systemEvents().listenCount(), 1);

    host.systemEvents().send(sample(1));
    host.systemEvents().send(Map{{"type", "app:deactivated"}});
    // An error goes to both streams but doesn't end them: the display change sent after it is
    // still delivered to the cancellation listener.
    host.systemEvents().sendError({"monitorFailed", std::nullopt, {}});
    host.systemEvents().send(Map{{"type", "screen:changed"}});
    executor.runUntilIdle();
    EXPECT_EQ(samples.seen, (std::vector<std::string>{"sample:1000", "error"}));
    EXPECT_EQ(cancellations.seen,
              (std::vector<std::string>{"focusLost", "error", "displayChanged"}));

    // The host is told to stop only when neither stream has a listener left. Cancelling samples
    // first shows that cancellations alone keep the subscription open.
    samples.subscription.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(host.systemEvents().cancelCount(), 0);
    cancellations.subscription.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(host.systemEvents().cancelCount(), 1);
    EXPECT_EQ(host.systemEvents().listenCount(), 1);
}

TEST_F(MacOSNativeInputServiceTest, CancellationsNameExactTypes) {
    MacOSNativeInputService service(link.app(), kOn);
    Seen<InputCancelEvent> cancellations;
    cancellations.listen(service.cancellations());
    executor.runUntilIdle();
    // Only the first three are cancellations. The rest fail by a capital letter, by being a
    // sample, by being bare text instead of a map and by having no type, and each is passed over
    // without an error.
    for (const Value& event :
         {Value(Map{{"type", "focus:lost"}}), Value(Map{{"type", "display:changed"}}),
          Value(Map{{"type", "hold:timeout"}}), Value(Map{{"type", "App:deactivated"}}),
          Value(Map{{"type", "input:sample"}}), Value("app:deactivated"), Value(Map{})}) {
        host.systemEvents().send(event);
    }
    executor.runUntilIdle();
    EXPECT_EQ(cancellations.seen,
              (std::vector<std::string>{"focusLost", "displayChanged", "timeout"}));
}

TEST_F(MacOSNativeInputServiceTest, SwitchedOffSamplesEndAtOnceWithoutTouchingTheChannel) {
    MacOSNativeInputService service(link.app(), kOff);
    Seen<InkInputSample> samples;
    samples.listen(service.inkSamples());
    executor.runUntilIdle();
    // A switched-off stream completes straight away, so a listener isn't left waiting, and the
    // host sees no listen.
    EXPECT_EQ(samples.seen, (std::vector<std::string>{"done"}));
    EXPECT_EQ(host.systemEvents().listenCount(), 0);

    // The flag doesn't cover cancellations, so this listen does open the channel. The sample sent
    // next has no way back into the stream that already ended, and "done" stays its only word.
    Seen<InputCancelEvent> cancellations;
    cancellations.listen(service.cancellations());
    executor.runUntilIdle();
    host.systemEvents().send(sample(1));
    host.systemEvents().send(Map{{"type", "app:deactivated"}});
    executor.runUntilIdle();
    EXPECT_EQ(cancellations.seen, (std::vector<std::string>{"focusLost"}));
    EXPECT_EQ(samples.seen, (std::vector<std::string>{"done"}));
}

TEST_F(MacOSNativeInputServiceTest, TheHostEndingTheStreamEndsBoth) {
    MacOSNativeInputService service(link.app(), kOn);
    Seen<InkInputSample> samples;
    Seen<InputCancelEvent> cancellations;
    samples.listen(service.inkSamples());
    cancellations.listen(service.cancellations());
    executor.runUntilIdle();
    // Unlike an error, the end of the host's stream is final and has to reach the listeners of
    // both streams once each.
    host.systemEvents().endOfStream();
    executor.runUntilIdle();
    EXPECT_EQ(samples.seen, (std::vector<std::string>{"done"}));
    EXPECT_EQ(cancellations.seen, (std::vector<std::string>{"done"}));
}

}  // namespace
}  // namespace corvane
