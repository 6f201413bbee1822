/*
 * Drives the capability probe of the overlay compositor coordinator against a faked macOS host and
 * checks the status and the diagnostic event that come out. A probe travels from the coordinator
 * through the real bridge service and client over an in-process link to the fake host, and the
 * answer returns the same way. Nothing moves until the manual executor is run or advanced, so a
 * host answer is set before the probe starts. One table covers the answers a host can give at
 * once, and a second test covers a host that stays silent.
 */
#include "app/runtime/OverlayCompositorCoordinator.h"

#include <gtest/gtest.h>

#include "native/MacOSNativeClient.h"
#include "native/MacOSNativeOverlayCompositorService.h"
#include "native/support/FakeNativeHost.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::HostAnswer;
using toolkit::Map;
using toolkit::Value;

// The incomplete state differs in nonOpaque alone, and that one false entry is enough to turn
// supported into degraded. The window is reported as not visible in both states, so visibility
// does not count against the capability.
Map compositorWindowState(bool complete) {
    return Map{{"visible", false},        {"transparent", true}, {"nonOpaque", complete},
               {"clearBackground", true}, {"layerBacked", true}, {"clickThrough", false}};
}

// The probe over the real bridge service and link, the host faked, in virtual time.
struct ProbeHarness {
    // Members are built in the order they are declared: the link needs the executor, the host and
    // the client need the two ends of the link, and the coordinator needs the client and the
    // logger. Reordering them would hand out references to objects that are not built yet.
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    testing::FakeNativeHost host{link.host()};
    MacOSNativeClient client{link.app()};
    std::shared_ptr<InMemoryDiagnosticLogger> history =
        std::make_shared<InMemoryDiagnosticLogger>(100);
    // The development profile is used for a table that expects events from info up to error. The
    // tests read them back through this logger.
    std::shared_ptr<FilteredDiagnosticLogger> logger = std::make_shared<FilteredDiagnosticLogger>(
        DiagnosticLogPolicy(LogProfile::development),
        std::make_shared<CompositeDiagnosticLogger>(
            history, std::vector<std::shared_ptr<DiagnosticLogger>>{history}, history, executor));
    OverlayCompositorCoordinator coordinator{
        std::make_shared<MacOSNativeOverlayCompositorService>(client), logger};
};

TEST(OverlayCompositorCoordinatorTest, TurnsEachAnswerIntoAStatusAndOneEvent) {
    struct Case {
        const char* label;
        HostAnswer answer;
        CapabilityState capability;
        std::string kind;
        std::string message;
        std::optional<std::string> reasonCode;
        DiagnosticSeverity severity;
    };
    // Severity follows the capability: info for supported, warning for degraded and temporarily
    // unavailable, error for unsupported. An empty message means that the text is not checked, as
    // for the host without the method.
    const Case cases[] = {
        {"a complete transparent window", HostAnswer::success(Value(compositorWindowState(true))),
         CapabilityState::supported, "vellumTransparentWindow",
         "Transparent overlay is using Vellum window fallback.", std::nullopt,
         DiagnosticSeverity::info},
        {"an incomplete window", HostAnswer::success(Value(compositorWindowState(false))),
         CapabilityState::degraded, "vellumTransparentWindow",
         "macOS overlay window is not non-opaque, clear, and layer-backed.",
         "macos_alpha_window_incomplete", DiagnosticSeverity::warning},
        {"a host failure",
         HostAnswer::failure("overlayCompositor", "unavailable", "temporarilyUnavailable", true,
                             "Panel is gone."),
         CapabilityState::temporarilyUnavailable, "unsupported", "Panel is gone.", "unavailable",
         DiagnosticSeverity::warning},
        {"a failure without message",
         HostAnswer::failure("overlayCompositor", "unsupported", "unsupported", false),
         CapabilityState::unsupported, "unsupported",
         "Overlay compositor capability is unavailable.", "unsupported", DiagnosticSeverity::error},
        {"a host without the method", HostAnswer::notImplemented(), CapabilityState::unsupported,
         "unsupported", "", "unsupported", DiagnosticSeverity::error},
    };
    for (const auto& c : cases) {
        // A fresh harness for each case keeps the event count at one and the last status free of
        // the case before.
        ProbeHarness harness;
        harness.host.answer("currentWindowState", c.answer);
        const auto probe = harness.coordinator.refreshCapabilities();
        harness.executor.runUntilIdle();
        // This has to be an assertion that stops the test, because the next line dereferences the
        // result.
        ASSERT_TRUE(probe.isReady() && probe.peek()->hasValue()) << c.label;
        const OverlayCompositorStatus& status = probe.peek()->value();
        EXPECT_EQ(status.capability, c.capability) << c.label;
        EXPECT_EQ(overlayCompositorFallbackKindName(status.capabilities.fallbackKind), c.kind)
            << c.label;
        if (!c.message.empty()) {
            EXPECT_EQ(status.statusMessage, c.message) << c.label;
        }
        // A degraded window still offers the transparent board. For the incomplete window both
        // this flag and highlighterDegraded are true.
        EXPECT_EQ(status.transparentBoardAvailable, c.kind != "unsupported") << c.label;
        EXPECT_EQ(status.highlighterDegraded, c.capability != CapabilityState::supported)
            << c.label;
        EXPECT_EQ(harness.coordinator.lastStatus(), status) << c.label;

        const auto events = harness.logger->recentEvents(200);
        ASSERT_EQ(events.size(), 1u) << c.label;
        EXPECT_EQ(events[0].name(), "overlay_compositor.capability") << c.label;
        EXPECT_EQ(events[0].severity(), c.severity) << c.label;
        const auto& properties = events[0].properties();
        EXPECT_EQ(properties.at("capability"), capabilityStateName(c.capability)) << c.label;
        EXPECT_EQ(properties.at("supportsDirectComposition"), false) << c.label;
        // The property is left out when there is no reason, rather than written empty, so its
        // presence is compared with the optional of the case.
        EXPECT_EQ(properties.count("fallbackReasonCode") == 1, c.reasonCode.has_value()) << c.label;
        if (c.reasonCode) {
            EXPECT_EQ(properties.at("fallbackReasonCode"), *c.reasonCode) << c.label;
        }
    }
}

TEST(OverlayCompositorCoordinatorTest, ASilentHostTimesOutAtExactlyTwoSeconds) {
    ProbeHarness harness;
    // A held answer leaves the request open until releaseHeld is called below, so only the timer
    // can settle the probe.
    harness.host.answer("currentWindowState", HostAnswer::held());
    const auto probe = harness.coordinator.refreshCapabilities();
    // Virtual time makes the limit exact: at 1999 ms the probe is pending, and one more
    // millisecond reaches 2000 ms and settles it with a value, not an error.
    harness.executor.advance(1999ms);
    EXPECT_FALSE(probe.isReady());
    harness.executor.advance(1ms);
    ASSERT_TRUE(probe.isReady() && probe.peek()->hasValue());
    const OverlayCompositorStatus& status = probe.peek()->value();
    EXPECT_EQ(status.capability, CapabilityState::temporarilyUnavailable);
    EXPECT_EQ(status.capabilities.fallbackKind, OverlayCompositorFallbackKind::unsupported);
    EXPECT_EQ(status.capabilities.fallbackReason,
              (OverlayCompositorFallbackReason{
                  "timeout", "Overlay compositor capability check timed out after 2000ms."}));
    EXPECT_EQ(status.statusMessage, "Overlay compositor capability check timed out after 2000ms.");

    // The late answer changes nothing.
    harness.host.releaseHeld("currentWindowState",
                             HostAnswer::success(Value(compositorWindowState(true))));
    // Runs the delivery of the late answer. Without it the two checks below would pass before the
    // answer had a chance to arrive.
    harness.executor.runUntilIdle();
    EXPECT_EQ(harness.coordinator.lastStatus(), status);
    // The single event is the one of the timeout, so the late success is not recorded either.
    EXPECT_EQ(harness.logger->recentEvents(200).size(), 1u);
}

}  // namespace
}  // namespace corvane
