// The small decisions around a native ink submission: retries, dispositions, the policy and the
// split of a session between the native layer and the in-app surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/controllers/NativeInkCommitState.h"
#include "app/controllers/NativeInkFrameComposer.h"
#include "app/controllers/NativeInkSubmitPolicy.h"
#include "board/TestItems.h"

namespace corvane {
namespace {

// A state with every condition for native painting met, so that a test can spoil one field and see
// its effect alone. Visibility is a parameter because ready but hidden is reported differently
// from not ready.
OverlayCompositorState paintingState(bool visible = true) {
    OverlayCompositorState state;
    state.capabilities.supportsPerPixelAlpha = true;
    state.capabilities.supportsPremultipliedAlpha = true;
    state.surfaceInitialized = true;
    state.transparentClearSucceeded = true;
    state.commandDrawingSucceeded = true;
    state.presentCommitSucceeded = true;
    state.visible = visible;
    state.hostWindowVisible = true;
    return state;
}

TEST(NativeInkCommitStateTest, RetriesTwiceAfterEachBegin) {
    NativeInkCommitState state;
    // Each begin allows two retries: the first two rejections answer true, the third and each one
    // tested after it false.
    state.begin(testing::makeStroke({testing::sampleAt(1, 1)}));
    EXPECT_TRUE(state.registerRejectionAndShouldRetry());
    EXPECT_TRUE(state.registerRejectionAndShouldRetry());
    EXPECT_FALSE(state.registerRejectionAndShouldRetry());
    EXPECT_FALSE(state.registerRejectionAndShouldRetry());

    // Starting without a preview is allowed and still restarts the count, so the next rejection
    // may be retried although the previous commit had used up its retries.
    state.begin(nullptr);
    EXPECT_EQ(state.commitPreview(), nullptr);
    EXPECT_TRUE(state.registerRejectionAndShouldRetry());
    state.resetRetries();
    EXPECT_EQ(state.rejectionCount(), 0);
}

TEST(NativeInkCommitStateTest, DispositionTable) {
    NativeInkSubmitResult painting;
    painting.submitted = true;
    painting.nativePainting = true;
    // The one result that can keep the frame: submitted, with commands, and turned down only
    // because the layer is not visible. The next two are copies with a single field changed, so
    // their rows test that field alone.
    NativeInkSubmitResult hidden;
    hidden.submitted = true;
    hidden.commandCount = 3;
    hidden.reasonCode = "native_not_visible";
    NativeInkSubmitResult empty = hidden;
    empty.commandCount = 0;
    NativeInkSubmitResult other = hidden;
    other.reasonCode = "unsupported_commands";
    struct Case {
        const char* name;
        NativeInkSubmitResult result;
        bool paintable, hasCurrentItem, active;
        NativeInkSubmitDisposition expected;
    };
    using D = NativeInkSubmitDisposition;
    // The first row has the paintable and active flags off, so a result that is already painting
    // wins over them. Keeping the frame needs everything at once: a hidden layer as the reason, at
    // least one command, a paintable state, an earlier active painting and no current item. Each
    // fallback row breaks just one of these.
    const std::vector<Case> cases = {
        {"painting", painting, false, true, false, D::paint},
        {"hidden layer keeps the frame", hidden, true, false, true, D::retainFrame},
        {"an item in progress", hidden, true, true, true, D::fallback},
        {"not painting before", hidden, true, false, false, D::fallback},
        {"not paintable", hidden, false, false, true, D::fallback},
        {"no commands", empty, true, false, true, D::fallback},
        {"another reason", other, true, false, true, D::fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            NativeInkCommitState::disposition(c.result, c.paintable, c.hasCurrentItem, c.active),
            c.expected);
    }
}

TEST(NativeInkSubmitPolicyTest, PaintingAndRejectionReasons) {
    OverlayCompositorState unsupported = paintingState();
    // One unsupported command is enough to stop native painting, even though drawing and
    // presenting are marked as successful.
    unsupported.lastUnsupportedCommandCount = 1;
    OverlayCompositorState notReady = paintingState();
    notReady.presentCommitSucceeded = false;
    struct Case {
        const char* name;
        std::optional<OverlayCompositorState> state;
        bool submitted;
        bool painting;
        std::optional<std::string> reason;
    };
    // The host's code passes through unchanged, even when painting succeeds. Only the submitted,
    // ready but hidden state replaces it with native_not_visible, the reason that the disposition
    // table above accepts for keeping a frame.
    const std::vector<Case> cases = {
        {"ready and visible", paintingState(), true, true, "host_code"},
        {"submit failed", paintingState(), false, false, "host_code"},
        {"no state", std::nullopt, true, false, "host_code"},
        {"ready but hidden", paintingState(false), true, false, "native_not_visible"},
        {"an unsupported command", unsupported, true, false, "host_code"},
        {"not ready", notReady, true, false, "host_code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first decision is an input to the second, so the reason is checked against the
        // painting answer the policy itself gave.
        const bool painting =
            NativeInkSubmitPolicy::shouldUseNativePaintingAfterSubmit(c.state, c.submitted);
        EXPECT_EQ(painting, c.painting);
        EXPECT_EQ(NativeInkSubmitPolicy::nativePaintingRejectionReasonCode("host_code", c.state,
                                                                           c.submitted, painting),
                  c.reason);
    }
    // Suppression stays on while native painting works, whatever the reason says, and also after
    // the two reasons that follow. Any other outcome tried here, including a missing reason, turns
    // it off.
    EXPECT_FALSE(NativeInkSubmitPolicy::shouldDisableOptimisticSuppressionAfterSubmit("x", true));
    EXPECT_FALSE(NativeInkSubmitPolicy::shouldDisableOptimisticSuppressionAfterSubmit(
        "unsupported_commands", false));
    EXPECT_FALSE(NativeInkSubmitPolicy::shouldDisableOptimisticSuppressionAfterSubmit(
        "native_not_visible", false));
    EXPECT_TRUE(NativeInkSubmitPolicy::shouldDisableOptimisticSuppressionAfterSubmit(
        "invalid_viewport", false));
    EXPECT_TRUE(
        NativeInkSubmitPolicy::shouldDisableOptimisticSuppressionAfterSubmit(std::nullopt, false));
}

TEST(NativeInkFrameComposerTest, NumbersFramesAndSplitsTheSession) {
    const BoardItemPtr a = testing::makeStroke({testing::sampleAt(1, 1)}, 4.0, ToolKind::pen, "a");
    const BoardItemPtr b = testing::makeStroke({testing::sampleAt(2, 2)}, 4.0, ToolKind::pen, "b");
    const BoardItemPtr c = testing::makeStroke({testing::sampleAt(3, 3)}, 4.0, ToolKind::pen, "c");
    const BoardSessionPtr session = BoardSession::newBoard()->replaceItems(ItemList{a, b, c});
    int questions = 0;
    // Counts its calls, because the split must ask about each item just once: three items, three
    // questions.
    const auto notB = [&](const BoardItemPtr& item) {
        ++questions;
        return item != b;
    };
    const auto all = [](const BoardItemPtr&) { return true; };

    // With no item refused, the native part is the session that was passed in. The other part is
    // an empty session and not null, so callers can use both without a check.
    const NativeInkFrameComposer::Split whole = NativeInkFrameComposer::split(session, all);
    EXPECT_EQ(whole.native, session);
    EXPECT_TRUE(whole.vellum->items().empty());
    // Refusing b gives a and c to the native part and b to the other, each in the order of the
    // session.
    const NativeInkFrameComposer::Split parted = NativeInkFrameComposer::split(session, notB);
    EXPECT_EQ(questions, 3) << "one question per item";
    EXPECT_EQ(parted.native->items(), (ItemList{a, c}));
    EXPECT_EQ(parted.vellum->items(), ItemList{b});
    EXPECT_EQ(parted.vellum->canUndo(), session->canUndo()) << "splitting is not an edit";

    // A list of several chunks: each part keeps the session's order across them.
    ItemList many;
    ItemList refused;
    ItemList kept;
    // Of the 150 items, numbers 7, 57 and 107 are refused and the other 147 kept. Both expected
    // lists are filled in the same pass, so they hold the order the split has to keep.
    for (int i = 0; i < 150; ++i) {
        const BoardItemPtr item =
            testing::makeStroke({testing::sampleAt(i, 1)}, 4.0, ToolKind::pen, std::to_string(i));
        many.push_back(item);
        (i % 50 == 7 ? refused : kept).push_back(item);
    }
    const NativeInkFrameComposer::Split chunked = NativeInkFrameComposer::split(
        BoardSession::newBoard()->replaceItems(many),
        [&refused](const BoardItemPtr& item) {
            return std::find(refused.begin(), refused.end(), item) == refused.end();
        });
    EXPECT_EQ(chunked.native->items(), kept);
    EXPECT_EQ(chunked.vellum->items(), refused);

    NativeInkFrameComposer composer;
    // Width and height differ, and so do the two lifetimes, so swapped fields would show up in the
    // checks below. The fields are filled by position and must follow the order in the declaration
    // of Inputs.
    const NativeInkFrameComposer::Inputs inputs{testing::at(5), b,           800,          600,
                                                Duration{7},    Duration{9}, parted.native};
    // The same inputs give a new number each time: the composer keeps the sequence itself and
    // starts at 1.
    const NativeInkFrame first = composer.compose(inputs);
    const NativeInkFrame second = composer.compose(inputs);
    EXPECT_EQ(first.sequence, 1);
    EXPECT_EQ(second.sequence, 2);
    EXPECT_EQ(first.session, parted.native);
    EXPECT_EQ(first.currentItem, b);
    EXPECT_EQ(first.width, 800);
    EXPECT_EQ(first.timestamp, testing::at(5));
    EXPECT_EQ(first.laserTrailLifetime, Duration{7});
    EXPECT_EQ(first.fadingInkLifetime, Duration{9});
}

}  // namespace
}  // namespace corvane
