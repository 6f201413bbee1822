/*
 * Checks how the reply to getDisplayTopology is turned into DisplayInfo entries, from complete
 * displays through malformed ones to a host failure. Each test scripts the fake host's answer,
 * calls getDisplays and settles it on the manual executor. The service holds no channel of its own
 * but works through the client, which sits on the app end of the same link as the host.
 */
#include "native/MacOSNativeDisplayTopologyService.h"

#include <gtest/gtest.h>

#include "native/support/FakeNativeHost.h"
#include "native/support/Settle.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using testing::HostAnswer;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;

class MacOSNativeDisplayTopologyServiceTest : public ::testing::Test {
  protected:
    // Reports a failed call as a test failure but still returns an empty list, so the caller must
    // check the size before indexing.
    std::vector<DisplayInfo> displaysFor(Value value) {
        host.answer("getDisplayTopology", HostAnswer::success(std::move(value)));
        const auto result = testing::settle(executor, service.getDisplays());
        // The ASSERT macros need a function that returns void, so this only records the failure
        // and the next line guards the dereference.
        EXPECT_TRUE(result && result->isSuccess());
        return result && result->value() ? *result->value() : std::vector<DisplayInfo>{};
    }

    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    testing::FakeNativeHost host{link.host()};
    MacOSNativeClient client{link.app()};
    MacOSNativeDisplayTopologyService service{client};
};

TEST_F(MacOSNativeDisplayTopologyServiceTest, ReadsDisplaysInTheHostsOrder) {
    // Covers mixed number forms: x is an integer, the other coordinates are doubles, and the scale
    // factor is the text "2", read as 2.0.
    const Map secondary{{"id", "screen-7"},
                        {"nativeDisplayId", 7},
                        {"name", "Side"},
                        {"x", -1280},
                        {"y", 0.0},
                        {"width", 1280.0},
                        {"height", 1024.0},
                        {"visibleX", -1280.0},
                        {"visibleY", 0.0},
                        {"visibleWidth", 1280.0},
                        {"visibleHeight", 1000.0},
                        {"scaleFactor", "2"},
                        {"primary", false}};
    // Has no scaleFactor, so 1.0 is expected.
    const Map primary{
        {"id", "screen-1"},        {"x", 0.0},        {"y", 0.0},         {"width", 1920.0},
        {"height", 1080.0},        {"visibleX", 0.0}, {"visibleY", 25.0}, {"visibleWidth", 1920.0},
        {"visibleHeight", 1055.0}, {"primary", true}};
    // The primary display comes second on purpose: a service that moved it to the front would
    // fail.
    const std::vector<DisplayInfo> displays = displaysFor(List{Value(secondary), Value(primary)});

    ASSERT_EQ(displays.size(), 2U);
    EXPECT_EQ(
        displays[0],
        (DisplayInfo{"screen-7", {-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1000}, 2.0, false}));
    EXPECT_EQ(displays[1],
              (DisplayInfo{"screen-1", {0, 0, 1920, 1080}, {0, 25, 1920, 1055}, 1.0, true}));
    EXPECT_TRUE(displays[0].isUsable());
}

TEST_F(MacOSNativeDisplayTopologyServiceTest, MalformedEntriesReadWithDefaultsAndAreUnusable) {
    // A value that is not a list still counts as a success, with no displays.
    EXPECT_TRUE(displaysFor(Value("screens")).empty());

    // An entry that is not a map keeps its place as a display with an empty id and empty bounds;
    // it is not dropped. Callers have to filter with isUsable().
    const std::vector<DisplayInfo> displays = displaysFor(List{Value(5), Value(Map{{"id", "a"}})});
    ASSERT_EQ(displays.size(), 2U);
    EXPECT_EQ(displays[0], (DisplayInfo{"", {}, {}, 1.0, false}));
    EXPECT_EQ(displays[1], (DisplayInfo{"a", {}, {}, 1.0, false}));
    EXPECT_FALSE(displays[0].isUsable());
    EXPECT_FALSE(displays[1].isUsable());
}

TEST_F(MacOSNativeDisplayTopologyServiceTest, HostFailuresPassThrough) {
    host.answer("getDisplayTopology",
                HostAnswer::failure("displayTopology", "unavailable", "temporarilyUnavailable",
                                    true, "No screens."));
    const auto result = testing::settle(executor, service.getDisplays());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->capability(), CapabilityState::temporarilyUnavailable);
    // The operation is the channel method's name, not getDisplays.
    EXPECT_EQ(result->failure(),
              (NativeServiceFailure{PlatformServiceKind::displayTopology, "getDisplayTopology",
                                    NativeFailureCode::unavailable, true, "No screens."}));
}

}  // namespace
}  // namespace corvane
