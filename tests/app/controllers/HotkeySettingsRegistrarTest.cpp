/*
 * Registers whole sets of hotkeys with a scripted host and checks the host's calls, the reported
 * failures and the bindings that stay approved. A run first looks for duplicate combinations, then
 * frees those that pass to another action, then registers all actions in a fixed order. A
 * duplicate or a failed unregister ends the run, while a refused registration is noted and the run
 * goes on. Approvals last from one run to the next, so some tests register the defaults first and
 * clear the recorded calls before the run they examine.
 */
#include "app/controllers/HotkeySettingsRegistrar.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/controllers/FakeHotkeyService.h"
#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

using testing::FakeHotkeyService;
using Field = HotkeySettings::Field;
using RegisterAnswer = FakeHotkeyService::RegisterAnswer;
using UnregisterAnswer = FakeHotkeyService::UnregisterAnswer;

// The host calls that registering the default hotkeys makes, in order.
std::vector<std::string> defaultRegistrations() {
    // Built from the registrar's own order table, so it cannot reveal a changed order by itself;
    // the first test pins the count and the place of the hold key separately.
    std::vector<std::string> calls;
    for (const auto& row : HotkeySettingsRegistrar::registrationOrder()) {
        calls.push_back("register " + std::string(hotkeyActionName(row.action)) + " " +
                        HotkeySettings().binding(row.field).canonicalKey());
    }
    return calls;
}

class HotkeySettingsRegistrarTest : public ::testing::Test {
  protected:
    // The run does its work on the executor, so the executor has to be drained before the result
    // can be read.
    HotkeySettingsRegistrationResult registerHotkeys(const HotkeySettings& hotkeys) {
        auto future = registrar->registerCoreHotkeys(hotkeys);
        executor.runUntilIdle();
        EXPECT_TRUE(future.isReady());
        return future.peek()->value();
    }

    toolkit::ManualExecutor executor;
    std::shared_ptr<FakeHotkeyService> host = std::make_shared<FakeHotkeyService>();
    std::vector<std::string> observed;  // "<action> <registered>" per attempt
    // Declared after host and observed because its initializer uses host and its observer writes
    // to observed. Tests that put in a new host must also create a new registrar, as this one
    // keeps the host it was given.
    std::shared_ptr<HotkeySettingsRegistrar> registrar = HotkeySettingsRegistrar::create(
        host, [this](HotkeyAction action, const HotkeyBinding&, const RegisterAnswer& answer) {
            observed.push_back(std::string(hotkeyActionName(action)) + " " +
                               (HotkeySettingsRegistrar::accepted(answer) ? "yes" : "no"));
        });
};

TEST_F(HotkeySettingsRegistrarTest, RegistersAllSeventeenInOrderWithTheHoldKeyFifteenth) {
    const auto result = registerHotkeys(HotkeySettings());

    EXPECT_EQ(result, HotkeySettingsRegistrationResult{});
    EXPECT_EQ(host->calls, defaultRegistrations());
    ASSERT_EQ(host->calls.size(), 17u);
    // A canonical key is the modifiers, a colon and the key, so a key without modifiers starts
    // with the colon.
    EXPECT_EQ(host->calls[14], "register temporaryAnnotate :SPACE");
    EXPECT_EQ(registrar->approved().size(), 17u);
    EXPECT_EQ(observed.size(), 17u);

    // The same hotkeys again: nothing moves, so nothing is freed first.
    host->calls.clear();
    EXPECT_EQ(registerHotkeys(HotkeySettings()), HotkeySettingsRegistrationResult{});
    // Approved hotkeys are sent to the host again too; an unchanged set does not shorten the run.
    EXPECT_EQ(host->calls, defaultRegistrations());
}

TEST_F(HotkeySettingsRegistrarTest, DuplicatesFailBeforeAnyHostCall) {
    // Keys that differ only in case are one combination; the modifier order does not matter.
    const auto hotkeys =
        HotkeySettings()
            .with(Field::pen, HotkeyBinding("k", {HotkeyModifier::control}))
            .with(Field::undo, HotkeyBinding("q", {HotkeyModifier::alt, HotkeyModifier::shift}))
            .with(Field::clear, HotkeyBinding("Q", {HotkeyModifier::shift, HotkeyModifier::alt}));

    // The set has two clashes: Control+K on the pen and the blackboard, and Alt+Shift+Q on undo
    // and clear. Both sides of a clash fail, even the blackboard, whose binding was not touched.
    const auto result = registerHotkeys(hotkeys);

    // Control+K is the blackboard's default.
    EXPECT_EQ(result.failedActions,
              (std::vector{HotkeyAction::selectPen, HotkeyAction::selectBlackboard,
                           HotkeyAction::undo, HotkeyAction::clear}));
    EXPECT_FALSE(result.permissionRequired);
    // The actions without a clash are not registered either: one duplicate holds back the whole
    // set. The observer hears nothing, since it is told of attempts and none was made.
    EXPECT_TRUE(host->calls.empty());
    EXPECT_TRUE(observed.empty());
}

TEST_F(HotkeySettingsRegistrarTest, ACombinationMovedToAnotherActionIsFreedFirst) {
    // This run records the approvals. Without them the registrar would not know that Control+1
    // belongs to the pen, and would have nothing to free.
    registerHotkeys(HotkeySettings());
    host->calls.clear();
    // The pen's Control+1 goes to the highlighter; the highlighter's Control+2 is left alone,
    // nobody else takes it.
    const auto moved = HotkeySettings()
                           .with(Field::pen, HotkeyBinding("F5"))
                           .with(Field::highlighter, HotkeyBinding("1", {HotkeyModifier::control}));

    EXPECT_EQ(registerHotkeys(moved), HotkeySettingsRegistrationResult{});

    // One unregister and seventeen registrations. The pen is fourth in the order, so the call
    // before it moves it to index 4.
    ASSERT_EQ(host->calls.size(), 18u);
    EXPECT_EQ(host->calls[0], "unregister control:1");
    EXPECT_EQ(host->calls[4], "register selectPen :F5");
    EXPECT_EQ(host->calls[5], "register selectHighlighter control:1");
    // Freeing Control+1 removed the pen's entry and its new registration added one at the end. The
    // pen is not last in registration order, so finding it last shows that the others kept their
    // places.
    const auto& approved = registrar->approved();
    ASSERT_EQ(approved.size(), 17u);
    EXPECT_EQ(approved.back(), std::pair(HotkeyAction::selectPen, HotkeyBinding("F5")))
        << "a freed action is approved anew at the end";
}

TEST_F(HotkeySettingsRegistrarTest, AnUnregisterThatDoesNotGoThroughStopsTheRun) {
    struct Case {
        const char* name;
        std::function<UnregisterAnswer()> answer;
        bool permissionRequired;
    };
    const auto failed = [](NativeFailureCode code, CapabilityState capability) {
        return
            [=] { return UnregisterAnswer::failed(FakeHotkeyService::failure(code), capability); };
    };
    // The two answers without a failure must stop the run as well: the call succeeded, but its
    // capability says that the host cannot serve it now. An exception counts as a failure like the
    // rest, and permission is reported as required just for the denied code.
    const std::vector<Case> cases = {
        {"failure", failed(NativeFailureCode::unexpected, CapabilityState::degraded), false},
        {"permission denied",
         failed(NativeFailureCode::permissionDenied, CapabilityState::degraded), true},
        {"unsupported",
         [] { return UnregisterAnswer::successWithoutValue(CapabilityState::unsupported); }, false},
        {"temporarily unavailable",
         [] {
             return UnregisterAnswer::successWithoutValue(CapabilityState::temporarilyUnavailable);
         },
         false},
        {"raises", []() -> UnregisterAnswer { throw std::runtime_error("gone"); }, false},
    };
    // The pen's and the line's combinations trade places; the pen's is freed first.
    const auto swapped = HotkeySettings()
                             .with(Field::pen, HotkeyBinding("3", {HotkeyModifier::control}))
                             .with(Field::line, HotkeyBinding("1", {HotkeyModifier::control}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Approvals live in the registrar, so each case needs a new host and a new registrar to
        // start from the same state.
        host = std::make_shared<FakeHotkeyService>();
        registrar = HotkeySettingsRegistrar::create(host);
        registerHotkeys(HotkeySettings());
        host->calls.clear();
        // Scripts are looked up by canonical key. This one covers the pen's old combination, the
        // first that the swap has to free.
        host->unregisterAnswers["control:1"] = c.answer;

        const auto result = registerHotkeys(swapped);

        // The failure is put down to the pen, which still holds the combination, and not to the
        // line, which wanted it.
        EXPECT_EQ(result.failedActions, std::vector{HotkeyAction::selectPen});
        EXPECT_EQ(result.permissionRequired, c.permissionRequired);
        // The line's Control+3 also has to be freed for this swap, but the run ends before that
        // second unregister.
        EXPECT_EQ(host->calls, std::vector<std::string>{"unregister control:1"})
            << "nothing is registered after the stop";
        EXPECT_EQ(registrar->approved().size(), 17u) << "the pen keeps its approval";
    }
}

TEST_F(HotkeySettingsRegistrarTest, EveryRefusalIsListedAndTheRestAreStillRegistered) {
    // From here the script goes through the ways a registration can go wrong: an exception, a
    // refusal, a failed call, and a success whose capability does not allow for it.
    host->registerAnswers[HotkeyAction::menuToggle] = []() -> RegisterAnswer {
        throw std::runtime_error("host gone");
    };
    host->registerAnswers[HotkeyAction::selectLine] = [] { return FakeHotkeyService::refused(); };
    host->registerAnswers[HotkeyAction::undo] = [] {
        return RegisterAnswer::failed(FakeHotkeyService::failure(NativeFailureCode::unexpected),
                                      CapabilityState::degraded);
    };
    // The host says the key was taken, yet the action still fails: the flag alone is not enough
    // while the capability is temporarily unavailable.
    host->registerAnswers[HotkeyAction::clear] = [] {
        return RegisterAnswer::success({true, std::nullopt},
                                       CapabilityState::temporarilyUnavailable);
    };
    host->registerAnswers[HotkeyAction::selectEraser] = [] {
        return RegisterAnswer::success({true, std::nullopt}, CapabilityState::degraded);
    };
    // Replaces the fixture's registrar but keeps its host, so the scripts above still apply. The
    // observer notes the attempt before it throws, which lets the test see that all seventeen
    // attempts were still made.
    registrar = HotkeySettingsRegistrar::create(
        host, [this](HotkeyAction action, const HotkeyBinding&, const RegisterAnswer& answer) {
            observed.push_back(std::string(hotkeyActionName(action)) + " " +
                               (HotkeySettingsRegistrar::accepted(answer) ? "yes" : "no"));
            throw std::runtime_error("an observer's trouble is not the registration's");
        });

    const auto result = registerHotkeys(HotkeySettings());

    EXPECT_EQ(result.failedActions, (std::vector{HotkeyAction::menuToggle, HotkeyAction::selectLine,
                                                 HotkeyAction::undo, HotkeyAction::clear}));
    EXPECT_FALSE(result.permissionRequired);
    EXPECT_EQ(host->calls, defaultRegistrations());
    ASSERT_EQ(observed.size(), 17u);
    EXPECT_EQ(observed[1], "menuToggle no") << "a raising call is observed as a refusal";
    EXPECT_EQ(observed[8], "selectEraser yes") << "a degraded host still serves the key";
    // Seventeen attempts less the four refusals. The eraser is among the thirteen, because a
    // degraded capability is accepted.
    EXPECT_EQ(registrar->approved().size(), 13u);
}

TEST_F(HotkeySettingsRegistrarTest, APermissionRequestStaysInTheResultAfterLaterSuccesses) {
    // Permission can be asked for in two ways: by a completed call that refuses the key and
    // reports the capability, or by a failed call with the denied code, even though its capability
    // is just degraded.
    const std::vector<std::function<RegisterAnswer()>> firstAnswers = {
        [] {
            return RegisterAnswer::success({false, "permissionRequired"},
                                           CapabilityState::permissionRequired);
        },
        [] {
            return RegisterAnswer::failed(
                FakeHotkeyService::failure(NativeFailureCode::permissionDenied),
                CapabilityState::degraded);
        },
    };
    for (const auto& answer : firstAnswers) {
        host = std::make_shared<FakeHotkeyService>();
        registrar = HotkeySettingsRegistrar::create(host);
        host->registerAnswers[HotkeyAction::boardToggle] = answer;

        // The other sixteen actions are unscripted and so are taken. The flag must survive those
        // successes and not follow the last answer.
        const auto result = registerHotkeys(HotkeySettings());

        EXPECT_EQ(result.failedActions, std::vector{HotkeyAction::boardToggle});
        EXPECT_TRUE(result.permissionRequired);
        EXPECT_EQ(host->calls.size(), 17u);
    }
}

TEST_F(HotkeySettingsRegistrarTest, RunsOneAfterAnotherInCallOrder) {
    // The second run is a duplicate set, the third the defaults: the calls of the first and
    // third never interleave, and the second makes none.
    auto first = registrar->registerCoreHotkeys(HotkeySettings());
    // Control+H is the board toggle's default, so giving it to undo makes this set a duplicate. It
    // is queued between the two good runs to show that its failure does not hold up the third.
    auto second = registrar->registerCoreHotkeys(
        HotkeySettings().with(Field::undo, HotkeyBinding("h", {HotkeyModifier::control})));
    auto third = registrar->registerCoreHotkeys(HotkeySettings());
    EXPECT_TRUE(host->calls.empty()) << "nothing runs before the executor does";
    executor.runUntilIdle();

    ASSERT_TRUE(first.isReady() && second.isReady() && third.isReady());
    EXPECT_EQ(second.peek()->value().failedActions,
              (std::vector{HotkeyAction::boardToggle, HotkeyAction::undo}));
    auto twice = defaultRegistrations();
    const auto once = defaultRegistrations();
    twice.insert(twice.end(), once.begin(), once.end());
    // The third run finds the same bindings approved by the first, so no unregister call stands
    // between the two series.
    EXPECT_EQ(host->calls, twice);
}

}  // namespace
}  // namespace corvane
