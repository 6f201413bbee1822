// Runs the channel contract of tests/data/channel/method-table.json against the App's side: every
// operation sends the methods the contract lists, with the argument keys in its order and of its
// kinds (1 is not 1.0), reads replies of the contract's shapes, and without a host answers
// "unsupported" under the contract's service word.

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native/MacOSNativeApplicationLifecycleService.h"
#include "native/MacOSNativeDisplayTopologyService.h"
#include "native/MacOSNativeOverlayCompositorService.h"
#include "native/MacOSNativeOverlayInteractionService.h"
#include "native/MacOSNativeOverlayWindowService.h"
#include "native/MacOSNativePointerModeService.h"
#include "native/MacOSNativeRecordingService.h"
#include "native/support/ChannelContract.h"
#include "native/support/FakeNativeHost.h"
#include "native/support/Settle.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/ChannelException.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using testing::ChannelContract;
using testing::HostAnswer;
using testing::HostCall;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;
using Json = ChannelContract::Json;
using Outcome = toolkit::Future<std::optional<NativeServiceFailure>>;

// Every service of the bridge on one App endpoint.
struct Bridge {
    explicit Bridge(toolkit::BinaryMessenger& app) : client(app), recording(client, app) {}

    MacOSNativeClient client;
    MacOSNativeOverlayWindowService overlayWindow{client};
    MacOSNativePointerModeService pointerMode{client};
    MacOSNativeOverlayInteractionService overlayInteraction{client};
    MacOSNativeApplicationLifecycleService applicationLifecycle{client};
    MacOSNativeOverlayCompositorService overlayCompositor{client};
    MacOSNativeDisplayTopologyService displayTopology{client};
    MacOSNativeRecordingService recording;
};

template <class T>
Outcome failureOf(const toolkit::Future<PlatformCallResult<T>>& result) {
    return result.then([](const PlatformCallResult<T>& settled) { return settled.failure(); });
}

class FrameCommand final : public OverlayCompositorSerializableCommand {
  public:
    Map toJsonMap() const override { return Map{{"type", "processedStrokeFrame"}}; }
};

// One App operation and the methods it sends, in order.
struct Driver {
    std::string caller;
    std::function<Outcome(Bridge&)> run;
    std::vector<std::string> methods;
};

std::vector<Driver> drivers() {
    return {
        {"MacOSNativeOverlayWindowService.configure",
         [](Bridge& b) {
             return failureOf(b.overlayWindow.configure({true, false, true, false}));
         },
         {"configureOverlay"}},
        {"MacOSNativeOverlayWindowService.setBounds",
         [](Bridge& b) {
             return failureOf(b.overlayWindow.setBounds({0, 0, 800, 600}));
         },
         {"setOverlayBounds"}},
        {"MacOSNativePointerModeService.setEnabled",
         [](Bridge& b) { return failureOf(b.pointerMode.setEnabled(true)); },
         {"setClickThrough"}},
        {"MacOSNativeOverlayInteractionService.setInteractiveRegions",
         [](Bridge& b) {
             return failureOf(
                 b.overlayInteraction.setInteractiveRegions({{0, 0, 10, 10}, {5, 5, 6, 6}}, 2.0));
         },
         {"setInteractiveRegions"}},
        {"MacOSNativeApplicationLifecycleService.requestTextInputFocus",
         [](Bridge& b) { return failureOf(b.applicationLifecycle.requestTextInputFocus()); },
         {"requestTextInputFocus"}},
        {"MacOSNativeOverlayCompositorService.getCapabilities",
         [](Bridge& b) { return failureOf(b.overlayCompositor.getCapabilities()); },
         {"currentWindowState"}},
        {"MacOSNativeOverlayCompositorService.initialize",
         [](Bridge& b) {
             return failureOf(b.overlayCompositor.initialize({"screen-1", {0, 0, 800, 600}, 1.0}));
         },
         {"setOverlayBounds", "configureOverlay", "initializeNativeInkRenderTarget"}},
        {"MacOSNativeOverlayCompositorService.resize",
         [](Bridge& b) {
             return failureOf(b.overlayCompositor.resize({"screen-2", {0, 0, 1024, 768}, 2.0}));
         },
         {"resizeNativeInkRenderTarget"}},
        {"MacOSNativeOverlayCompositorService.setVisible",
         [](Bridge& b) { return failureOf(b.overlayCompositor.setVisible(false)); },
         {"setNativeInkRenderTargetVisible"}},
        {"MacOSNativeOverlayCompositorService.submitFrame",
         [](Bridge& b) {
             return failureOf(
                 b.overlayCompositor.submitFrame({3, {std::make_shared<FrameCommand>()}}));
         },
         {"submitNativeInkFrame"}},
        {"MacOSNativeOverlayCompositorService.clear",
         [](Bridge& b) { return failureOf(b.overlayCompositor.clear()); },
         {"clearNativeInkRenderTarget"}},
        {"MacOSNativeOverlayCompositorService.setPointerPassthrough",
         [](Bridge& b) {
             return failureOf(b.overlayCompositor.setPointerPassthrough({true, {{1, 2, 3, 4}}}));
         },
         {"setInteractiveRegions", "setClickThrough", "currentNativeInkRenderTargetState"}},
        {"MacOSNativeOverlayCompositorService.setAlwaysOnTop",
         [](Bridge& b) { return failureOf(b.overlayCompositor.setAlwaysOnTop()); },
         {"setAlwaysOnTop", "currentNativeInkRenderTargetState"}},
        {"MacOSNativeDisplayTopologyService.getDisplays",
         [](Bridge& b) { return failureOf(b.displayTopology.getDisplays()); },
         {"getDisplayTopology"}},
        {"MacOSNativeRecordingService.getCapabilities",
         [](Bridge& b) { return failureOf(b.recording.getCapabilities()); },
         {"getRecordingCapabilities"}},
        {"MacOSNativeRecordingService.permissionState",
         [](Bridge& b) { return failureOf(b.recording.permissionState()); },
         {"getRecordingPermissionState"}},
        {"MacOSNativeRecordingService.availableBytesForOutputPath",
         [](Bridge& b) { return failureOf(b.recording.availableBytesForOutputPath("/m/a.mp4")); },
         {"getRecordingAvailableBytes"}},
        {"MacOSNativeRecordingService.start",
         [](Bridge& b) {
             return failureOf(b.recording.start(RecordingConfig::fromVideoProfile(
                 RecordingVideoProfile{}, "/m/a.mp4", RecordingTarget{"screen-1"}, true, false)));
         },
         {"startRecording"}},
        {"MacOSNativeRecordingService.stop",
         [](Bridge& b) { return failureOf(b.recording.stop()); },
         {"stopRecording"}},
    };
}

std::string kindOf(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::kNull:
            return "null";
        case Value::Kind::kBool:
            return "bool";
        case Value::Kind::kInt:
            return "int";
        case Value::Kind::kDouble:
            return "double";
        case Value::Kind::kString:
            return "string";
        case Value::Kind::kBytes:
            return "bytes";
        case Value::Kind::kList:
            return "list";
        case Value::Kind::kMap:
            return "map";
    }
    return "?";
}

// The fields of a contract entry: its own "fields", or those of its named shape.
const Json& fieldsOf(const Json& spec) {
    static const Json kNone = Json::array();
    if (spec.contains("fields")) {
        return spec.at("fields");
    }
    if (spec.contains("shape")) {
        return ChannelContract::get().shape(spec.at("shape").get<std::string>());
    }
    return kNone;
}

// Checks that `value` is of the entry's kind, and recursively its keys (all of them, in order)
// and its elements.
void expectMatches(const Value& value, const Json& spec, const std::string& where) {
    const std::string kind = spec.at("kind").get<std::string>();
    if (kind == "any") {
        return;
    }
    ASSERT_EQ(kindOf(value), kind) << where << ": " << value;
    if (const Map* map = value.asMap()) {
        std::vector<std::string> keys;
        for (const auto& [key, unused] : *map) {
            keys.push_back(key);
        }
        std::vector<std::string> expected;
        for (const Json& field : fieldsOf(spec)) {
            expected.push_back(field.at("key").get<std::string>());
        }
        if (!expected.empty() || spec.contains("fields") || spec.contains("shape")) {
            ASSERT_EQ(keys, expected) << where;
        }
        for (const Json& field : fieldsOf(spec)) {
            const std::string key = field.at("key").get<std::string>();
            expectMatches(map->get(key), field, where + "." + key);
        }
    }
    if (const List* list = value.asList(); list != nullptr && spec.contains("elements")) {
        for (const Value& element : *list) {
            expectMatches(element, spec.at("elements"), where + "[]");
        }
    }
}

void expectArguments(const HostCall& call, const Json& method) {
    const Json& arguments = method.at("arguments");
    if (arguments.empty()) {
        EXPECT_TRUE(call.arguments.isNull()) << call.method << " " << call.arguments;
        return;
    }
    expectMatches(call.arguments, Json{{"kind", "map"}, {"fields", arguments}}, call.method);
}

// A value of the entry's kind and shape, as the host would answer it.
Value example(const Json& spec) {
    if (spec.is_null()) {
        return Value();
    }
    if (spec.contains("value")) {
        const Json& fixed = spec.at("value");
        if (fixed.is_boolean()) {
            return fixed.get<bool>();
        }
    }
    const std::string kind = spec.at("kind").get<std::string>();
    if (kind == "bool") {
        return true;
    }
    if (kind == "int") {
        return 1;
    }
    if (kind == "double") {
        return 1.0;
    }
    if (kind == "string") {
        const Json& words = spec.contains("words") ? spec.at("words") : Json();
        return words.is_array() && !words.empty() ? Value(words.front().get<std::string>())
                                                  : Value("screen-1");
    }
    if (kind == "list") {
        return List{example(spec.at("elements"))};
    }
    if (kind == "map") {
        Map map;
        for (const Json& field : fieldsOf(spec)) {
            map.set(field.at("key").get<std::string>(), example(field));
        }
        return map;
    }
    return Value();
}

class MacOSNativeContractTest : public ::testing::Test {
  protected:
    const ChannelContract& contract = ChannelContract::get();
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
};

TEST_F(MacOSNativeContractTest, OperationsSendTheMethodsArgumentsAndKindsOfTheContract) {
    testing::FakeNativeHost host(link.host());
    for (const Json& method : contract.document().at("methods")) {
        const Json& capabilities = method.at("capability");
        host.answer(
            method.at("method").get<std::string>(),
            HostAnswer::success(
                example(method.at("value")),
                capabilities.empty() ? "supported" : capabilities.front().get<std::string>()));
    }
    Bridge bridge(link.app());
    for (const Driver& driver : drivers()) {
        host.clearCalls();
        const auto failure = testing::settle(executor, driver.run(bridge));
        ASSERT_TRUE(failure.has_value()) << driver.caller;
        EXPECT_EQ(*failure, std::nullopt) << driver.caller;
        EXPECT_EQ(host.methods(), driver.methods) << driver.caller;
        for (const HostCall& call : host.calls()) {
            const Json& method = contract.method(call.method);
            ASSERT_FALSE(method.is_null()) << call.method << " is not in the contract";
            const auto& callers = method.at("callers");
            EXPECT_NE(std::find(callers.begin(), callers.end(), driver.caller), callers.end())
                << driver.caller << " is not listed as a caller of " << call.method;
            expectArguments(call, method);
        }
    }
}

TEST_F(MacOSNativeContractTest, WithoutAHostEveryOperationIsUnsupportedUnderItsServiceWord) {
    Bridge bridge(link.app());
    for (const Driver& driver : drivers()) {
        const auto failure = testing::settle(executor, driver.run(bridge));
        ASSERT_TRUE(failure && failure->has_value()) << driver.caller;
        const Json& first = contract.method(driver.methods.front());
        EXPECT_EQ(platformServiceKindName((*failure)->service),
                  first.at("service").get<std::string>())
            << driver.caller;
        EXPECT_EQ((*failure)->operation, driver.methods.front()) << driver.caller;
        EXPECT_EQ((*failure)->code, NativeFailureCode::unsupported) << driver.caller;
        EXPECT_FALSE((*failure)->recoverable) << driver.caller;
    }
}

TEST_F(MacOSNativeContractTest, WithoutAHostStreamsEndInAnErrorWithoutACrash) {
    Bridge bridge(link.app());
    int errors = 0;
    const auto subscription = bridge.recording.status().listen(
        [](const RecordingStatus&) { ADD_FAILURE() << "no host sends a status"; },
        [&errors](std::exception_ptr error) {
            EXPECT_THROW(std::rethrow_exception(error), toolkit::NotImplementedException);
            ++errors;
        });
    executor.runUntilIdle();
    EXPECT_EQ(errors, 1);
}

TEST_F(MacOSNativeContractTest, BuildingTheServicesSendsNothing) {
    testing::FakeNativeHost host(link.host());
    Bridge bridge(link.app());
    executor.runUntilIdle();
    EXPECT_TRUE(host.calls().empty());
}

}  // namespace
}  // namespace corvane
