/*
 * Drives the render target owner over a fake parent view and checks the outcome in two places: the
 * state map the owner reports, and the counters and frame lists of the fake view. A submission
 * goes in through submitFrame or submitCommands and either draws or returns an error. A refused
 * submission leaves the drawn content alone until the caller passes the error to
 * recordSubmitFailure. Order matters: submitting before initialize, without a parent, or after
 * dispose is refused. Reason codes and messages are compared as exact strings, so rewording one
 * fails here.
 */
#include "host/ink/NativeInkRenderTargetOwner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/support/FakeHostServices.h"
#include "support/ChannelJson.h"

namespace corvane::host {
namespace {

using testing::FakeInkViewParent;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;

// Handed to state() and expected back unchanged under "windowState" in the fresh-owner test.
const Value kWindowState(Map{{"visible", true}});

// Fills in the two values state() takes from its caller. The region count defaults to 0 because
// only the fresh-owner test looks at it.
Map stateOf(const NativeInkRenderTargetOwner& owner, std::int64_t regions = 0) {
    return owner.state(kWindowState, regions);
}

TEST(NativeInkRenderTargetOwnerTest, FreshOwnerReportsNothingReady) {
    const NativeInkRenderTargetOwner owner;
    // Compares the whole map, so a key added to or dropped from state() fails here, while the
    // other tests look up single keys. The 3 passed in comes back as interactiveRegionCount
    // although nothing is initialized, and dpiScale starts at 1.0, not 0.
    EXPECT_EQ(
        stateOf(owner, 3),
        (Map{{"initialized", false},
             {"visible", false},
             {"displayId", ""},
             {"bounds", Map{{"x", 0.0}, {"y", 0.0}, {"width", 0.0}, {"height", 0.0}}},
             {"dpiScale", 1.0},
             {"surfaceInitialized", false},
             {"transparentClearSucceeded", false},
             {"commandDrawingSucceeded", false},
             {"presentCommitSucceeded", false},
             {"lastFrameAccepted", false},
             {"lastCommandCount", 0},
             {"lastParsedCommandCount", 0},
             {"lastUnsupportedCommandCount", 0},
             {"lastDrawnCommandCount", 0},
             {"lastParserReasonCode", ""},
             {"lastParserReasonMessage", ""},
             {"lastRendererReasonCode", "macos_blank_layer_not_initialized"},
             {"lastRendererReasonMessage", "macOS native render target has not been initialized."},
             {"interactiveRegionCount", 3},
             {"windowState", kWindowState}}));
}

TEST(NativeInkRenderTargetOwnerTest, InitializeMakesABlankShownLayerOverTheParent) {
    FakeInkViewParent parent;
    NativeInkRenderTargetOwner owner;
    // The bounds given here are only reported back in the state. The view's frame comes from the
    // parent's own bounds, as checked below.
    owner.initialize("screen-60", {10, 20, 1440, 900}, 2, &parent);

    const Map state = stateOf(owner);
    for (const char* key : {"initialized", "visible", "surfaceInitialized",
                            "transparentClearSucceeded", "presentCommitSucceeded"}) {
        EXPECT_EQ(state.get(key), Value(true)) << key;
    }
    // A blank layer counts as cleared and presented but not as drawn; this flag waits for an
    // accepted submission.
    EXPECT_EQ(state.get("commandDrawingSucceeded"), Value(false));
    EXPECT_EQ(state.get("displayId"), Value("screen-60"));
    EXPECT_EQ(state.get("bounds"),
              Value(Map{{"x", 10.0}, {"y", 20.0}, {"width", 1440.0}, {"height", 900.0}}));
    EXPECT_EQ(state.get("lastRendererReasonCode"), Value("macos_blank_layer_ready"));
    // Stops the test before the lines below dereference a view that was not created.
    ASSERT_TRUE(parent.view && parent.view->alive);
    EXPECT_EQ(parent.view->frame, parent.parentBounds);
    EXPECT_EQ(parent.view->contentsScale, 2.0);
    // At least once, not exactly once: how often initialize raises and clears the view is left
    // open.
    EXPECT_GE(parent.view->raises, 1);
    EXPECT_GE(parent.view->clears, 1);
}

TEST(NativeInkRenderTargetOwnerTest, ScaleIsNeverBelowAQuarter) {
    FakeInkViewParent parent;
    NativeInkRenderTargetOwner owner;
    // A scale of 0.1 lies under the floor, so it is replaced by 0.25 instead of being refused. The
    // 2 given to resize lies above the floor and comes through as it is.
    owner.initialize("unknown", {0, 0, 1, 1}, 0.1, &parent);
    EXPECT_EQ(stateOf(owner).get("dpiScale"), Value(0.25));
    owner.resize({0, 0, 1, 1}, 2, &parent);
    EXPECT_EQ(stateOf(owner).get("dpiScale"), Value(2.0));
}

TEST(NativeInkRenderTargetOwnerTest, ResizeDropsTheDrawingOnlyOfAnInitialisedLayer) {
    FakeInkViewParent parent;
    NativeInkRenderTargetOwner early;
    // Resizing before initialize already makes the surface ready and takes over the scale, but the
    // owner stays uninitialized and keeps its first reason code. So surfaceInitialized does not
    // imply initialized.
    early.resize({5, 5, 300, 200}, 1.5, &parent);
    Map state = stateOf(early);
    EXPECT_EQ(state.get("initialized"), Value(false));
    EXPECT_EQ(state.get("surfaceInitialized"), Value(true));
    EXPECT_EQ(state.get("dpiScale"), Value(1.5));
    EXPECT_EQ(state.get("lastRendererReasonCode"), Value("macos_blank_layer_not_initialized"));

    NativeInkRenderTargetOwner owner;
    owner.initialize("screen-1", {0, 0, 800, 600}, 1, &parent);
    // Read after initialize, which clears as well, so the comparison below counts only what resize
    // adds.
    const int clearsBefore = parent.view->clears;
    owner.resize({0, 0, 1024, 768}, 1, &parent);
    state = stateOf(owner);
    EXPECT_GT(parent.view->clears, clearsBefore);
    // The layer is clean again but no longer drawn, and a reason code of its own tells this state
    // apart from a freshly initialized layer.
    EXPECT_EQ(state.get("commandDrawingSucceeded"), Value(false));
    EXPECT_EQ(state.get("transparentClearSucceeded"), Value(true));
    EXPECT_EQ(state.get("lastRendererReasonCode"), Value("macos_native_ink_cache_invalidated"));
}

TEST(NativeInkRenderTargetOwnerTest, HiddenLayerIsReportedHidden) {
    FakeInkViewParent parent;
    NativeInkRenderTargetOwner owner;
    owner.initialize("screen-1", {0, 0, 800, 600}, 1, &parent);
    // Only the visibility changes. The owner stays initialized, so showing the layer again needs
    // no second initialize.
    owner.setVisible(false);
    EXPECT_TRUE(parent.view->hidden);
    EXPECT_EQ(stateOf(owner).get("visible"), Value(false));
    EXPECT_EQ(stateOf(owner).get("initialized"), Value(true));
    owner.setVisible(true);
    EXPECT_EQ(stateOf(owner).get("visible"), Value(true));
}

TEST(NativeInkRenderTargetOwnerTest, SubmissionsNeedAnInitialisedLayerWithAView) {
    FakeInkViewParent parent;
    NativeInkRenderTargetOwner owner;
    // Submissions answer with an optional error: std::nullopt means accepted. Even an empty list
    // is refused here, so the check for a ready layer does not depend on there being something to
    // draw.
    EXPECT_EQ(owner.submitFrame(1, {}), NativeInkRenderTargetError::notInitialized());

    // Ready in name only: no parent view was given.
    owner.initialize("screen-1", {0, 0, 800, 600}, 1, nullptr);
    EXPECT_EQ(stateOf(owner).get("surfaceInitialized"), Value(false));
    // The view is what counts, not the call to initialize, so this owner gives the same error as
    // one that was not initialized at all.
    EXPECT_EQ(owner.submitCommands({}), NativeInkRenderTargetError::notInitialized());

    // The same owner is initialized a second time, now with a parent, and gets the view that
    // dispose takes away on the next line.
    owner.initialize("screen-1", {0, 0, 800, 600}, 1, &parent);
    owner.dispose();
    EXPECT_FALSE(parent.view->alive);
    EXPECT_EQ(stateOf(owner).get("lastRendererReasonCode"), Value("macos_blank_layer_disposed"));
    const auto refusal = owner.submitCommands({});
    // An assertion, not an expectation, because the refusal is dereferenced next.
    ASSERT_EQ(refusal, NativeInkRenderTargetError::notInitialized());
    // Recording works on a disposed owner too, and the state then mixes its sources: the parser
    // code comes from the error, the renderer code is the fixed one for a failed submission, and
    // the renderer message is the error's. Clear and present still read true, although the owner
    // is not initialized.
    owner.recordSubmitFailure(*refusal);
    const Map state = stateOf(owner);
    EXPECT_EQ(state.get("initialized"), Value(false));
    EXPECT_EQ(state.get("transparentClearSucceeded"), Value(true));
    EXPECT_EQ(state.get("presentCommitSucceeded"), Value(true));
    EXPECT_EQ(state.get("commandDrawingSucceeded"), Value(false));
    EXPECT_EQ(state.get("lastParserReasonCode"), Value("temporarilyUnavailable"));
    EXPECT_EQ(state.get("lastRendererReasonCode"), Value("macos_processed_ink_submit_failed"));
    EXPECT_EQ(state.get("lastRendererReasonMessage"),
              Value("macOS native ink render target is not initialized."));

    // A later initialize works again, with a new view.
    owner.initialize("screen-1", {0, 0, 800, 600}, 1, &parent);
    // One view came from the earlier initialize with a parent and one from this call. The
    // initialize with a null parent created none.
    EXPECT_EQ(parent.created, 2);
    EXPECT_TRUE(parent.view->alive);
}

TEST(NativeInkRenderTargetOwnerTest, RefusalsRecordTheirReasonAndAnswerByTheirKind) {
    // The parserCode is the exact reason kept in the state, while code and capability are the
    // coarser pair in the answer to the App. For example, a payload error "tile_bytes_short" keeps
    // that code in the state but answers with invalidConfig and degraded.
    struct Case {
        NativeInkRenderTargetError error;
        std::string parserCode;
        std::string code;
        std::string capability;
        std::string message;
    };
    // The plain factories use their kind as the parser code, and the payload variants carry a
    // specific one. Only notInitialized answers with a capability other than degraded.
    const std::vector<Case> cases = {
        {NativeInkRenderTargetError::invalidConfig("Bad list."), "invalidConfig", "invalidConfig",
         "degraded", "Bad list."},
        {NativeInkRenderTargetError::invalidPayload("tile_bytes_short", "Short tile."),
         "tile_bytes_short", "invalidConfig", "degraded", "Short tile."},
        {NativeInkRenderTargetError::unsupported("No such brush."), "unsupported", "unsupported",
         "degraded", "No such brush."},
        {NativeInkRenderTargetError::unsupportedPayload("unsupported_processed_command", "Type."),
         "unsupported_processed_command", "unsupported", "degraded", "Type."},
        {NativeInkRenderTargetError::notInitialized(), "temporarilyUnavailable",
         "temporarilyUnavailable", "temporarilyUnavailable",
         "macOS native ink render target is not initialized."},
    };
    // Each case gets its own parent and owner, so a code left over from one error cannot satisfy
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parserCode);
        FakeInkViewParent parent;
        NativeInkRenderTargetOwner owner;
        owner.initialize("screen-1", {0, 0, 800, 600}, 1, &parent);
        const int clearsBefore = parent.view->clears;
        owner.recordSubmitFailure(c.error);
        // Recording a failure also clears the layer, so no earlier drawing stays on screen after a
        // refusal.
        EXPECT_GT(parent.view->clears, clearsBefore);
        const Map state = stateOf(owner);
        EXPECT_EQ(state.get("lastParserReasonCode"), Value(c.parserCode));
        EXPECT_EQ(state.get("lastParserReasonMessage"), Value(c.message));
        EXPECT_EQ(state.get("lastRendererReasonMessage"), Value(c.message));

        // Needs no owner: the answer is built from the error and the operation name alone. It is
        // recoverable for each kind in the table, notInitialized included.
        const HostFailure failure =
            NativeInkRenderTargetOwner::submitFailure(c.error, "submitNativeInkFrame");
        EXPECT_EQ(failure.service, "overlayCompositor");
        EXPECT_EQ(failure.operation, "submitNativeInkFrame");
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.capability, c.capability);
        EXPECT_TRUE(failure.recoverable);
        EXPECT_EQ(failure.message, c.message);
    }
}

// The parser tests load the same two files, so a changed fixture affects both suites and the
// counts noted beside each use.
Value fixture(const char* name) {
    return corvane::testing::loadChannelFixture(name);
}

TEST(NativeInkRenderTargetOwnerTest, AcceptedSubmissionsReportWhatWasDrawn) {
    const Value strokes = fixture("ink-stroke-frame.json");  // five brush commands
    const Value tiles = fixture("ink-tile-frame.json");      // one tile
    // Each row fixes the reason code of an accepted submission. Tiles alone give the tile code,
    // strokes with tiles the mixed one, and a list without tiles, even an empty one, the plain ink
    // code. Messages of a replacing frame name its sequence 7, except the mixed one.
    const struct {
        const char* name;
        bool replacing;  // submitFrame with sequence 7, else submitCommands
        List commands;
        // Counts single brush commands and tiles, not list entries: strokes plus tiles is 5 + 1 =
        // 6.
        std::int64_t parsed;
        const char* code;
        const char* message;
    } cases[] = {
        {"empty frame",
         true,
         {},
         0,
         "macos_processed_ink_frame_drawn",
         "macOS native processed ink frame 7 was drawn."},
        {"stroke frame",
         true,
         {strokes},
         5,
         "macos_processed_ink_frame_drawn",
         "macOS native processed ink frame 7 was drawn."},
        {"tile frame",
         true,
         {tiles},
         1,
         "macos_processed_tile_frame_drawn",
         "macOS native tile frame 7 was drawn."},
        {"mixed frame",
         true,
         {strokes, tiles},
         6,
         "macos_native_mixed_ink_frame_drawn",
         "macOS native processed geometry and tile commands were drawn."},
        {"stroke commands",
         false,
         {strokes},
         5,
         "macos_processed_ink_commands_drawn",
         "macOS native processed ink commands were drawn."},
        {"tile commands",
         false,
         {tiles},
         1,
         "macos_processed_tile_frame_drawn",
         "macOS native tile frame was drawn."},
        {"empty commands",
         false,
         {},
         0,
         "macos_processed_ink_commands_drawn",
         "macOS native processed ink commands were drawn."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInkViewParent parent;
        NativeInkRenderTargetOwner owner;
        owner.initialize("screen-1", {0, 0, 800, 600}, 1, &parent);
        owner.setVisible(false);  // a hidden layer draws all the same
        const auto refusal =
            c.replacing ? owner.submitFrame(7, c.commands) : owner.submitCommands(c.commands);
        ASSERT_EQ(refusal, std::nullopt);
        const Map state = stateOf(owner);
        // All four are true even for an empty list, so drawing nothing still counts as a
        // successful drawing.
        for (const char* key : {"transparentClearSucceeded", "presentCommitSucceeded",
                                "commandDrawingSucceeded", "lastFrameAccepted"}) {
            EXPECT_EQ(state.get(key), Value(true)) << key;
        }
        // Counts the entries as submitted, so the mixed frame gives 2 here beside 6 on the next
        // lines.
        EXPECT_EQ(state.get("lastCommandCount"),
                  Value(static_cast<std::int64_t>(c.commands.size())));
        EXPECT_EQ(state.get("lastParsedCommandCount"), Value(c.parsed));
        EXPECT_EQ(state.get("lastDrawnCommandCount"), Value(c.parsed));
        EXPECT_EQ(state.get("lastUnsupportedCommandCount"), Value(0));
        EXPECT_EQ(state.get("lastParserReasonCode"), Value(""));
        EXPECT_EQ(state.get("lastRendererReasonCode"), Value(c.code));
        EXPECT_EQ(state.get("lastRendererReasonMessage"), Value(c.message));
    }
}

TEST(NativeInkRenderTargetOwnerTest, FramesReplaceAndCommandsAppendTheDrawnContent) {
    FakeInkViewParent parent;
    NativeInkRenderTargetOwner owner;
    owner.initialize("screen-1", {0, 0, 800, 600}, 1, &parent);
    const Value strokes = fixture("ink-stroke-frame.json");
    const Value tiles = fixture("ink-tile-frame.json");

    // Two frames go in, and one is left after the next submitFrame. Appending would leave three.
    ASSERT_EQ(owner.submitFrame(1, {strokes, strokes}), std::nullopt);
    ASSERT_EQ(owner.submitFrame(2, {strokes}), std::nullopt);
    EXPECT_EQ(parent.view->frames.size(), 1U);

    // The stroke frame stays, and the tile frame joins it in a list of its own.
    ASSERT_EQ(owner.submitCommands({tiles}), std::nullopt);
    EXPECT_EQ(parent.view->frames.size(), 1U);
    EXPECT_EQ(parent.view->tileFrames.size(), 1U);
    // Only the added content needs redrawing: x from 256 to 258 and y from 0 to 2.
    EXPECT_EQ(parent.view->dirty, (Rect{256, 0, 2, 2}));
    // Without entries there are no bounds to report, and an unset value means redraw everything,
    // not redraw nothing.
    ASSERT_EQ(owner.submitCommands({}), std::nullopt);
    EXPECT_EQ(parent.view->dirty, std::nullopt);  // the whole view

    // A resize, a clear and a refusal each drop it all.
    owner.resize({0, 0, 640, 480}, 1, &parent);
    EXPECT_TRUE(parent.view->frames.empty());
    EXPECT_TRUE(parent.view->tileFrames.empty());
    // A fresh frame goes in before each further drop, since a list that is already empty would
    // pass the check by itself.
    ASSERT_EQ(owner.submitFrame(3, {strokes}), std::nullopt);
    owner.clear();
    EXPECT_TRUE(parent.view->frames.empty());
    ASSERT_EQ(owner.submitFrame(4, {strokes}), std::nullopt);
    // One valid entry and one of an unknown type: the submission is refused as a whole, so the
    // valid part is not drawn either.
    const auto refusal = owner.submitFrame(5, {strokes, Map{{"type", "laser"}}});
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(parent.view->frames.size(), 1U);  // untouched until the refusal is recorded
    // Dropping the old drawing is a separate step that the caller has to take with the returned
    // error.
    owner.recordSubmitFailure(*refusal);
    EXPECT_TRUE(parent.view->frames.empty());
}

}  // namespace
}  // namespace corvane::host
