// Runs the hostile and borderline submissions of tests/data/channel/ink-frame-cases.json through
// the real host's method channel: each is accepted with its count, or refused with its reason in
// the state and its code in the failure reply.
#include <gtest/gtest.h>

#include <string>

#include "host/support/HostHarness.h"
#include "support/ChannelJson.h"

namespace corvane::host {
namespace {

using corvane::testing::Json;
using corvane::testing::loadChannelFixture;
using corvane::testing::loadChannelJson;
using corvane::testing::withEdits;
using toolkit::List;
using toolkit::Map;
using toolkit::Value;

// Turns the "submission" of a case into the command list to send. Each frame names a fixture as
// its base and the edits to apply to it, so a case states just how it differs from that fixture.
// The order of the frames is kept.
List submissionOf(const Json& testCase) {
    List commands;
    for (const Json& frame : testCase.at("submission")) {
        commands.push_back(
            withEdits(loadChannelFixture(frame.at("base").get<std::string>()), frame.at("edits")));
    }
    return commands;
}

TEST(NativeInkFrameContractTest, EachCaseIsAcceptedOrRefusedAsTheContractSays) {
    const Json cases = loadChannelJson("ink-frame-cases.json");
    // With no cases the loop would never run and the test would pass without checking anything.
    ASSERT_FALSE(cases.empty());
    for (const Json& testCase : cases) {
        const std::string name = testCase.at("name").get<std::string>();
        SCOPED_TRACE(name);
        // A new host for each case keeps reasons, counts and drawn frames from leaking into the
        // next.
        corvane::host::testing::HostHarness host;
        host.call("initializeNativeInkRenderTarget");
        // Something drawn before: a refusal must take it away too.
        host.call(
            "submitNativeInkFrame",
            Map{{"sequence", 1}, {"commands", List{loadChannelFixture("ink-stroke-frame.json")}}});
        // Makes sure there is a drawn frame to take away; otherwise the empty view checked after a
        // refusal would prove nothing. A failed assertion ends the whole test, so later cases are
        // not run.
        ASSERT_EQ(host.contentView.view->frames.size(), 1U);

        const Map reply = host.call("submitNativeInkFrame",
                                    Map{{"sequence", 2}, {"commands", submissionOf(testCase)}});
        const Map state = *host.valueOf("currentNativeInkRenderTargetState").asMap();
        // A case holds either "accepted" or "refused". An accepted one must also leave the parser
        // reason empty, and the refusal checks are skipped.
        if (testCase.contains("accepted")) {
            EXPECT_EQ(reply.get("ok"), Value(true));
            EXPECT_EQ(state.get("lastParsedCommandCount"),
                      Value(testCase.at("accepted").at("parsedCommandCount").get<std::int64_t>()));
            EXPECT_EQ(state.get("lastParserReasonCode"), Value(""));
            continue;
        }
        const Json& refused = testCase.at("refused");
        const std::string message = refused.at("message").get<std::string>();
        const std::string replyCode = refused.at("replyCode").get<std::string>();
        EXPECT_EQ(reply.get("ok"), Value(false));
        const Map* failure = reply.get("failure").asMap();
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->get("code"), Value(replyCode));
        // The code varies from case to case, but the capability is degraded and the failure
        // recoverable in all of them.
        EXPECT_EQ(failure->get("capability"), Value("degraded"));
        EXPECT_EQ(failure->get("message"), Value(message));
        EXPECT_EQ(failure->get("recoverable"), Value(true));
        EXPECT_EQ(state.get("lastParserReasonCode"),
                  Value(refused.at("parserReasonCode").get<std::string>()));
        // The state repeats the message of the failure reply, so both are compared with the same
        // text.
        EXPECT_EQ(state.get("lastParserReasonMessage"), Value(message));
        EXPECT_EQ(state.get("lastRendererReasonCode"), Value("macos_processed_ink_submit_failed"));
        EXPECT_EQ(state.get("lastFrameAccepted"), Value(false));
        // A refusal covers the whole submission: the count is 0 however many commands were sent,
        // and neither full frames nor tile frames stay in the view.
        EXPECT_EQ(state.get("lastParsedCommandCount"), Value(0));
        EXPECT_TRUE(host.contentView.view->frames.empty());
        EXPECT_TRUE(host.contentView.view->tileFrames.empty());
    }
}

}  // namespace
}  // namespace corvane::host
