#pragma once

#include <gtest/gtest.h>

#include <string>

#include "native/MacOSNativeOverlayCompositorService.h"
#include "native/support/FakeNativeHost.h"
#include "platform/OverlayCompositorCommandBridge.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane::testing {

// The "commands" of a native ink frame as the host decodes them: submitted through the
// compositor service over the real link and codec to the fake host.
inline toolkit::List decodedByHost(const OverlayCompositorCommandList& commands) {
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link(executor);
    FakeNativeHost host(link.host());
    host.answer("submitNativeInkFrame", HostAnswer::success(toolkit::Map{}));
    MacOSNativeClient client(link.app());
    MacOSNativeOverlayCompositorService service(client);
    service.submitFrame(OverlayCompositorFrame{1, commands});
    executor.runUntilIdle();
    const auto calls = host.callsOf("submitNativeInkFrame");
    if (calls.size() != 1 || calls.front().arguments.asMap() == nullptr) {
        ADD_FAILURE() << "the host got no frame";
        return {};
    }
    const toolkit::List* list = calls.front().arguments.asMap()->get("commands").asList();
    if (list == nullptr) {
        ADD_FAILURE() << "the frame had no command list";
        return {};
    }
    return *list;
}

}  // namespace corvane::testing
