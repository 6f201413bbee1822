/*
 * Checks how a board frame is submitted to, refused by or cleared from the macOS native ink layer.
 * A frame is first examined in the app and turned into draw commands by the in-app ink engines.
 * Only a frame that passes goes through the compositor service and the link to the fake host,
 * whose reported state is then read back into the result. Refusals and host failures come back as
 * ordinary results with a reason code, so the tests look at fields and not at errors.
 */
#include "app/runtime/RuntimeNativeInk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/TestItems.h"
#include "ink/LoomTextureTileFrameEngine.h"
#include "ink/VellumInkEngineFallback.h"
#include "native/MacOSNativeClient.h"
#include "native/MacOSNativeOverlayCompositorService.h"
#include "native/support/FakeNativeHost.h"
#include "native/support/Settle.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/messaging/LocalLink.h"

namespace corvane {
namespace {

using testing::HostAnswer;
using toolkit::Map;
using toolkit::Value;

// A host state in which every drawing step succeeded. The parameter changes only the visibility of
// the window in the nested map, while the outer "visible" stays true, so a test can hide the
// window without touching the surface. No alpha value and no count of unsupported commands is
// given, which leaves those to the reader of the state.
Map inkState(bool windowVisible) {
    return Map{{"initialized", true},
               {"visible", true},
               {"surfaceInitialized", true},
               {"transparentClearSucceeded", true},
               {"commandDrawingSucceeded", true},
               {"presentCommitSucceeded", true},
               {"lastFrameAccepted", true},
               {"lastCommandCount", 1},
               {"lastParsedCommandCount", 1},
               {"lastDrawnCommandCount", 1},
               {"windowState", Map{{"visible", windowVisible},
                                   {"transparent", true},
                                   {"nonOpaque", true},
                                   {"clearBackground", true},
                                   {"layerBacked", true}}}};
}

// The adapter over the real compositor service and link to the fake host, with the in-app ink
// engines.
class RuntimeNativeInkTest : public ::testing::Test {
  protected:
    // The defaults describe a frame that is accepted: a transparent board and a viewport of 800 by
    // 600. A test then spoils one property at a time. The sequence 4 comes back in the numbers of
    // the commands sent to the host.
    NativeInkFrame frameOf(std::vector<BoardItemPtr> items,
                           BoardBackgroundMode background = BoardBackgroundMode::transparent) {
        BoardSessionChanges changes;
        changes.backgroundMode = background;
        NativeInkFrame frame;
        frame.sequence = 4;
        frame.session = BoardSession::newBoard()->replaceItems(std::move(items))->copyWith(changes);
        frame.width = 800;
        frame.height = 600;
        frame.timestamp = testing::at(0);
        return frame;
    }

    // The optional has to be checked before the result is read, which is why the tests assert
    // has_value first.
    std::optional<NativeInkSubmitResult> submit(const NativeInkFrame& frame,
                                                bool nativeInk = true) {
        return testing::settle(executor, runtimeSubmitMacOSNativeInkFrame(
                                             compositor, frame, *pipeline, tiles, nativeInk));
    }

    // The order of the members matters: the link is built on the executor, host and client on the
    // ends of the link, and the compositor on the client.
    toolkit::ManualExecutor executor;
    toolkit::LocalLink link{executor};
    testing::FakeNativeHost host{link.host()};
    MacOSNativeClient client{link.app()};
    MacOSNativeOverlayCompositorService compositor{client};
    // Shared by the tile engine below and by each submit call, so it has to be declared before the
    // tiles.
    std::shared_ptr<const VellumInkEngineFallback> pipeline =
        std::make_shared<const VellumInkEngineFallback>(InkEngineAvailability::available());
    LoomTextureTileFrameEngine tiles{pipeline};
    BoardItemPtr stroke =
        testing::makeStroke({testing::sampleAt(10, 10), testing::sampleAt(40, 30)});
};

TEST_F(RuntimeNativeInkTest, RefusesWithoutAHostCall) {
    const BoardItemPtr shape =
        testing::makeShape(ShapeKind::rectangle, BoardPoint{0, 0}, BoardPoint{5, 5});
    // A copy of a good frame with only the height set to zero. The width stays 800, so one empty
    // side is enough for the refusal.
    NativeInkFrame flat = frameOf({stroke});
    flat.height = 0;
    struct Case {
        const char* name;
        NativeInkFrame frame;
        std::int64_t commandCount;
        std::string reason;
        std::optional<std::string> message;
    };
    // The first two cases are refused with a count of 0. The shape is refused with its commands
    // counted: begin, clear, the stroke, the rectangle and commit make 5. One command that cannot
    // be drawn refuses the whole frame, even though the stroke beside it could be drawn. Only this
    // case carries a message, which names the command.
    const std::vector<Case> cases = {
        {"whiteboard", frameOf({stroke}, BoardBackgroundMode::whiteboard), 0,
         "non_transparent_board", std::nullopt},
        {"no height", flat, 0, "invalid_viewport", std::nullopt},
        {"a shape", frameOf({stroke, shape}), 5, "unsupported_command",
         "macOS texture native ink cannot render DrawRectangleCommand."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = submit(c.frame);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->submitted);
        EXPECT_FALSE(result->nativePainting);
        EXPECT_EQ(result->commandCount, c.commandCount);
        EXPECT_EQ(result->reasonCode, c.reason);
        EXPECT_EQ(result->reasonMessage, c.message);
        EXPECT_TRUE(result->diagnostics.empty());
    }
    // The fixture is shared by all the cases, so this one check after the loop covers each of
    // them.
    EXPECT_TRUE(host.calls().empty());
}

// The counts differ on purpose: the result counts 4 commands for the frame, but the list in the
// host call has a single entry, the stroke. That entry is numbered 4001 for a frame with sequence
// 4.
TEST_F(RuntimeNativeInkTest, SubmitsTheRoutedFrameAndReadsTheHostsState) {
    host.answer("submitNativeInkFrame", HostAnswer::success(inkState(true)));

    const auto result = submit(frameOf({stroke}));

    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->submitted);
    EXPECT_TRUE(result->nativePainting);
    EXPECT_EQ(result->commandCount, 4);  // begin, clear, the stroke and commit
    EXPECT_FALSE(result->reasonCode.has_value());
    const auto calls = host.callsOf("submitNativeInkFrame");
    ASSERT_EQ(calls.size(), 1U);
    // These references point into the calls vector, so it has to stay in scope while they are
    // read.
    const Map& arguments = *calls[0].arguments.asMap();
    EXPECT_EQ(arguments.get("sequence"), Value(std::int64_t{4}));
    const toolkit::List& commands = *arguments.get("commands").asList();
    ASSERT_EQ(commands.size(), 1U);
    EXPECT_EQ(commands[0].asMap()->get("sequence"), Value(std::int64_t{4001}));
    std::vector<std::string> keys;
    for (const auto& [key, value] : result->diagnostics) {
        keys.push_back(key);
    }
    // The keys are compared as a list, so their order is part of the check as well as their
    // presence. The diagnostics are not sorted by name: "fallbackKind" comes before
    // "capabilityState".
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "fallbackKind", "capabilityState", "hasProductAlphaPath",
                  "nativeInkPaintingReady", "nativeInkVisiblePaintingReady", "surfaceInitialized",
                  "transparentClearSucceeded", "commandDrawingSucceeded", "presentCommitSucceeded",
                  "hostWindowVisible", "hostWindowGlobalAlpha", "hostWindowUsesGlobalAlpha",
                  "lastFrameAccepted", "lastCommandCount", "lastParsedCommandCount",
                  "lastDrawnCommandCount", "lastUnsupportedCommandCount"}));
    // The host state gives no alpha, so 255 is the value filled in for a missing entry.
    EXPECT_EQ(result->diagnostics.at("hostWindowGlobalAlpha"), 255);
}

TEST_F(RuntimeNativeInkTest, HiddenWindowAndHostFailureAreResults) {
    // A hidden window does not undo the submission. The host took the frame, so submitted is true,
    // but nativePainting is false and the reason says why nothing can be seen.
    host.answer("submitNativeInkFrame", HostAnswer::success(inkState(false)));
    const auto hidden = submit(frameOf({stroke}));
    ASSERT_TRUE(hidden.has_value());
    EXPECT_TRUE(hidden->submitted);
    EXPECT_FALSE(hidden->nativePainting);
    EXPECT_EQ(hidden->reasonCode, "native_not_visible");

    // The code and the message of the failure become the reason of the result, and no diagnostics
    // are given because there is no state to read.
    host.answer("submitNativeInkFrame",
                HostAnswer::failure("overlayCompositor", "unavailable", "temporarilyUnavailable",
                                    true, "Layer gone."));
    const auto failed = submit(frameOf({stroke}));
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->submitted);
    EXPECT_EQ(failed->reasonCode, "unavailable");
    EXPECT_EQ(failed->reasonMessage, "Layer gone.");
    EXPECT_TRUE(failed->diagnostics.empty());
}

TEST_F(RuntimeNativeInkTest, ClearEmptiesTheTileCacheBeforeAskingTheHost) {
    TextureTileFrameCache cache;
    host.answer("clearNativeInkRenderTarget", HostAnswer::success(inkState(true)));
    const auto cleared = testing::settle(executor, runtimeClearNativeInkFrame(cache, compositor));
    EXPECT_EQ(cleared, true);
    EXPECT_TRUE(cache.empty());

    host.answer("clearNativeInkRenderTarget",
                HostAnswer::failure("overlayCompositor", "unavailable", "unsupported"));
    // A failed clear is reported as false and not as an error. This variant takes no cache and
    // only asks the host.
    EXPECT_EQ(testing::settle(executor, runtimeClearMacOSNativeInkFrame(compositor)), false);

    // For a list that holds nothing but the begin command, the answer follows the second argument.
    const BoardRenderCommandList onlyFrame = {std::make_shared<const BeginFrameCommand>()};
    EXPECT_FALSE(runtimeCanNativeInkPaintFrame(onlyFrame, false));
    EXPECT_TRUE(runtimeCanNativeInkPaintFrame(onlyFrame, true));
}

}  // namespace
}  // namespace corvane
