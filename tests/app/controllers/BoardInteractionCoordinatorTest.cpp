/*
 * Drives a BoardInteractionCoordinator through user actions against a scripted fake host, then
 * checks the board state, host calls, page notices and failure events left behind. Most cases are
 * rows of one table; a fresh harness per row builds the start board, loads the host's answers,
 * performs the steps and compares the results. The host's futures are tied to a manually run
 * executor, which the harness drains after each table step, so a held answer can be made to arrive
 * after a later action. The script has to be loaded before the first action, because answers are
 * used up in call order. Separate tests cover the pending flag of a hold, a page callback that
 * throws and a logger that throws.
 */
#include "app/controllers/BoardInteractionCoordinator.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

using toolkit::Future;
using toolkit::ManualExecutor;
using toolkit::Promise;
using Strings = std::vector<std::string>;

// How the fake host answers one call: true, false, a throw inside the call, a failed future, or
// nothing until the test releases it.
enum class Answer { yes, no, raise, fail, hold };

// The host side of the coordinator's three callbacks. Every call is logged ("show", "hide",
// "clickThrough:on", "clickThrough:off", "ensureDisplayReady") and answered from one script in
// call order; calls beyond the script answer true.
class ScriptedHost {
  public:
    // The executor is borrowed, not owned, so it has to outlive this host.
    explicit ScriptedHost(ManualExecutor& executor) : executor_(&executor) {}

    // Replaces whatever is left of the previous script but keeps the call log and the held
    // promises. Held indexes therefore keep counting up when a test loads a second script.
    void script(std::vector<Answer> answers) { script_.assign(answers.begin(), answers.end()); }
    const Strings& calls() const { return calls_; }
    // The index counts held answers, not calls: with the script {yes, hold} the second call is
    // held as number 0. An index that has not been held yet makes at() throw std::out_of_range.
    void release(std::size_t held, bool value) { held_.at(held).setValue(value); }

    // Shared by the three callbacks, so one script covers them in the order the coordinator calls
    // them, whichever callback that is.
    Future<bool> answer(std::string call) {
        // Logged before the answer is chosen, so a call that goes on to throw still shows up; the
        // raising hide in the table expects "hide" as its first call.
        calls_.push_back(std::move(call));
        // Copies the answer out, because the pop below destroys the front element.
        const Answer next = script_.empty() ? Answer::yes : script_.front();
        if (!script_.empty()) {
            script_.pop_front();
        }
        // Only hold leaves the switch; the other answers return or throw from inside it.
        switch (next) {
            case Answer::yes:
            case Answer::no:
                return Future<bool>::ready(next == Answer::yes, *executor_);
            case Answer::raise:
                // Thrown out of the callback itself, before the coordinator has a future to wait
                // on. This is a different failure path from the failed future below, though the
                // table expects the code "unexpected" for both.
                throw std::runtime_error("host gone");
            case Answer::fail:
                return Future<bool>::failed(
                    std::make_exception_ptr(std::runtime_error("channel closed")), *executor_);
            case Answer::hold:
                break;
        }
        // The promise is kept here so that release() can complete it later; until then the future
        // handed back stays open.
        held_.emplace_back(*executor_);
        return held_.back().future();
    }

  private:
    ManualExecutor* executor_;
    std::deque<Answer> script_;
    Strings calls_;
    std::vector<Promise<bool>> held_;
};

// Board states a test can begin in. visibleIdle is a new board as it comes; the others change just
// the fields that startSession names.
enum class Start {
    visibleIdle,
    hiddenIdle,
    visiblePointer,
    visibleSuspended,
    visiblePermissionBlocked,
    visibleHotkeyUnavailable,
    annotatingFromPointer,
};

// Builds the start board from a new one. Fields left out of a copyWith call keep the new board's
// values, so hiddenIdle differs from visibleIdle in visibility alone.
BoardSessionPtr startSession(Start start) {
    const BoardSessionPtr board = BoardSession::newBoard();
    switch (start) {
        case Start::visibleIdle:
            return board;
        case Start::hiddenIdle:
            return board->copyWith({.visibility = BoardVisibility::hidden});
        case Start::visiblePointer:
            return board->copyWith({.interactionMode = InteractionMode::pointer});
        case Start::visibleSuspended:
            return board->copyWith({.availability = AvailabilityState::suspended});
        case Start::visiblePermissionBlocked:
            return board->copyWith({.availability = AvailabilityState::permissionBlocked});
        case Start::visibleHotkeyUnavailable:
            return board->copyWith({.availability = AvailabilityState::hotkeyUnavailable});
        case Start::annotatingFromPointer:
            // Leaves the switch for the return below, which gives the function a result after the
            // last case.
            break;
    }
    // A board already in the middle of a hold, with no holdDown step before it. The return mode
    // has to be set as well, since that is where holdUp takes the board: the row using this start
    // expects pointer mode at the end.
    return board->copyWith({.interactionMode = InteractionMode::temporaryAnnotating,
                            .temporaryReturnMode = InteractionMode::pointer});
}

// User actions, each mapped to one coordinator method by InteractionHarness::run.
enum class Action { toggleVisibility, togglePointer, holdDown, holdUp, publishInitial, activate };
// Step that completes a held host answer. Release{0, true} makes the first held call succeed, and
// Release{0, false} makes it a refusal.
struct Release {
    std::size_t held;
    bool value;
};
// Step that disposes the coordinator. It carries no data and exists so that Step can hold it next
// to the other two kinds.
struct Dispose {};
using Step = std::variant<Action, Release, Dispose>;

// The board state a scenario ends in: visibility, mode and availability.
struct Outcome {
    BoardVisibility visibility;
    InteractionMode mode;
    AvailabilityState availability;
};

// Named end states shared by the table rows. End states with blocked permission or unavailable
// hotkeys are spelled out in their rows.
constexpr Outcome kVisibleIdle{BoardVisibility::visible, InteractionMode::idle,
                               AvailabilityState::normal};
constexpr Outcome kHiddenIdle{BoardVisibility::hidden, InteractionMode::idle,
                              AvailabilityState::normal};
constexpr Outcome kVisiblePointer{BoardVisibility::visible, InteractionMode::pointer,
                                  AvailabilityState::normal};
// End state of a hold whose key is still down, so rows using it have no holdUp step.
constexpr Outcome kAnnotating{BoardVisibility::visible, InteractionMode::temporaryAnnotating,
                              AvailabilityState::normal};
// Suspension leaves visibility alone: a refused hide ends here, with the board visible again,
// rather than hidden.
constexpr Outcome kVisibleSuspended{BoardVisibility::visible, InteractionMode::idle,
                                    AvailabilityState::suspended};
// Reached when the board was hidden before the failing pointer toggle, or was being hidden again
// after a hold.
constexpr Outcome kHiddenSuspended{BoardVisibility::hidden, InteractionMode::idle,
                                   AvailabilityState::suspended};

// One table row. The rows are filled by position, so a field added or moved here has to be added
// or moved in each row too. Three neighbouring fields are string lists, and swapping them would
// still compile.
struct Scenario {
    // Shown with a failing check, as the rows all run inside a single test.
    const char* name;
    Start start;
    // Answers in call order; an empty list means that every host call succeeds.
    std::vector<Answer> script;
    // The executor runs until idle after each step, so two actions overlap only when a held answer
    // keeps the first one open.
    std::vector<Step> steps;
    Outcome outcome;
    // The whole list is compared, so an extra or repeated call fails the row as surely as a
    // missing one.
    Strings calls;    // host calls in order
    // Written without the "BoardInteractionUpdate." prefix, which the harness cuts off.
    Strings notices;  // updates sent to the page, in order
    // One refusal can give two entries: a refused hide expects one for the window call,
    // setBoardVisible, and one for the action around it, toggleVisibility.
    Strings events;   // "native.failure" events as operation/service/code
};

// Shortens the hold rows. A full hold expects this notice three times, twice for holdDown and once
// for holdUp.
const std::string kTemp = "temporaryAnnotationChanged";

// Start state x actions x scripted host answers -> board state, notices, events, host calls.
const std::vector<Scenario>& scenarios() {
    using enum Action;
    // Built on the first call, by which time kTemp has been initialised. To read a row, match the
    // script to the calls: in the refused hide, {no} answers "hide", and "clickThrough:on", "show"
    // and "clickThrough:on" succeed because they lie beyond the script. A refusal does not suspend
    // the board in each row: a refused show for a hold ends hidden with normal availability. In
    // the overtaken hide, the late true for the first toggle must not hide the board that the
    // second toggle has shown.
    static const std::vector<Scenario> table = {
        {"show a hidden board",
         Start::hiddenIdle,
         {},
         {toggleVisibility},
         kVisibleIdle,
         {"show", "clickThrough:off"},
         {"visibilityChanged", "refreshNativeInk"},
         {}},
        {"hide a visible board",
         Start::visibleIdle,
         {},
         {toggleVisibility},
         kHiddenIdle,
         {"hide", "clickThrough:on"},
         {"visibilityChanged"},
         {}},
        {"refused hide rolls back to the shown board, suspended",
         Start::visibleIdle,
         {Answer::no},
         {toggleVisibility},
         kVisibleSuspended,
         {"hide", "clickThrough:on", "show", "clickThrough:on"},
         {"visibilityChanged", "visibilityChanged", "suspended"},
         {"setBoardVisible/overlayWindow/rejected",
          "toggleVisibility/overlayInteraction/rejected"}},
        {"hide whose host call raises",
         Start::visibleIdle,
         {Answer::raise},
         {toggleVisibility},
         kVisibleSuspended,
         {"hide", "clickThrough:on", "show", "clickThrough:on"},
         {"visibilityChanged", "visibilityChanged", "suspended"},
         {"setBoardVisible/overlayWindow/unexpected",
          "toggleVisibility/overlayInteraction/rejected"}},
        {"a later toggle overtakes a held hide",
         Start::visibleIdle,
         {Answer::hold},
         {toggleVisibility, toggleVisibility, Release{0, true}},
         kVisibleIdle,
         {"hide", "show", "clickThrough:off", "show", "clickThrough:off"},
         {"visibilityChanged", "visibilityChanged", "refreshNativeInk"},
         {}},
        {"activation shows a hidden board",
         Start::hiddenIdle,
         {},
         {activate},
         kVisibleIdle,
         {"show", "clickThrough:off"},
         {"visibilityChanged", "refreshNativeInk"},
         {}},
        {"activation leaves a visible board alone",
         Start::visibleIdle,
         {},
         {activate},
         kVisibleIdle,
         {},
         {},
         {}},

        {"pointer mode on",
         Start::visibleIdle,
         {},
         {togglePointer},
         kVisiblePointer,
         {"clickThrough:on"},
         {"pointerStarting", "pointerEntered"},
         {}},
        {"pointer mode off",
         Start::visiblePointer,
         {},
         {togglePointer},
         kVisibleIdle,
         {"clickThrough:off"},
         {"pointerStarting", "pointerFinished"},
         {}},
        {"pointer mode from a hidden board shows it first",
         Start::hiddenIdle,
         {},
         {togglePointer},
         kVisiblePointer,
         {"show", "clickThrough:on"},
         {"pointerStarting", "pointerEntered"},
         {}},
        {"toggle from suspended makes displays ready and recovers",
         Start::visibleSuspended,
         {},
         {togglePointer},
         kVisiblePointer,
         {"ensureDisplayReady", "show", "clickThrough:on"},
         {"pointerStarting", "pointerEntered"},
         {}},
        {"toggle from suspended with displays not ready stays suspended",
         Start::visibleSuspended,
         {Answer::no},
         {togglePointer},
         kVisibleSuspended,
         {"ensureDisplayReady"},
         {"pointerStarting", "pointerFinished"},
         {"ensureDisplayReady/displayTopology/rejected"}},
        {"refused click-through suspends",
         Start::visibleIdle,
         {Answer::no},
         {togglePointer},
         kVisibleSuspended,
         {"clickThrough:on"},
         {"pointerStarting", "pointerFinished"},
         {"setPointerModeEnabled/pointerMode/rejected"}},
        {"click-through whose future fails",
         Start::visibleIdle,
         {Answer::fail},
         {togglePointer},
         kVisibleSuspended,
         {"clickThrough:on"},
         {"pointerStarting", "pointerFinished"},
         {"setPointerModeEnabled/pointerMode/unexpected"}},
        {"refused click-through from hidden reconciles the hidden board",
         Start::hiddenIdle,
         {Answer::yes, Answer::no},
         {togglePointer},
         kHiddenSuspended,
         {"show", "clickThrough:on", "hide", "clickThrough:on"},
         {"pointerStarting", "pointerFinished"},
         {"setPointerModeEnabled/pointerMode/rejected"}},
        {"a second toggle while the first waits is ignored",
         Start::visibleIdle,
         {Answer::hold},
         {togglePointer, togglePointer, Release{0, true}},
         kVisiblePointer,
         {"clickThrough:on"},
         {"pointerStarting", "pointerEntered"},
         {}},
        {"toggle while permission is blocked does nothing",
         Start::visiblePermissionBlocked,
         {},
         {togglePointer},
         {BoardVisibility::visible, InteractionMode::idle, AvailabilityState::permissionBlocked},
         {},
         {},
         {}},
        {"a hide during a held pointer toggle is reconciled",
         Start::visibleIdle,
         {Answer::hold},
         {togglePointer, toggleVisibility, Release{0, true}},
         kHiddenIdle,
         {"clickThrough:on", "hide", "clickThrough:on", "hide", "clickThrough:on"},
         {"pointerStarting", "visibilityChanged", "pointerFinished"},
         {}},

        {"hold while hidden shows the board and takes clicks",
         Start::hiddenIdle,
         {},
         {holdDown},
         kAnnotating,
         {"show", "clickThrough:off"},
         {kTemp, kTemp},
         {}},
        {"hold while hidden ends hidden again",
         Start::hiddenIdle,
         {},
         {holdDown, holdUp},
         kHiddenIdle,
         {"show", "clickThrough:off", "hide", "clickThrough:on"},
         {kTemp, kTemp, kTemp},
         {}},
        {"hold in pointer mode returns to pointer mode",
         Start::visiblePointer,
         {},
         {holdDown, holdUp},
         kVisiblePointer,
         {"clickThrough:off", "show", "clickThrough:on"},
         {kTemp, kTemp, kTemp},
         {}},
        {"hold while suspended does nothing",
         Start::visibleSuspended,
         {},
         {holdDown, holdUp},
         kVisibleSuspended,
         {},
         {},
         {}},
        {"hold while permission is blocked does nothing",
         Start::visiblePermissionBlocked,
         {},
         {holdDown},
         {BoardVisibility::visible, InteractionMode::idle, AvailabilityState::permissionBlocked},
         {},
         {},
         {}},
        {"hold while hotkeys are unavailable does nothing",
         Start::visibleHotkeyUnavailable,
         {},
         {holdDown},
         {BoardVisibility::visible, InteractionMode::idle, AvailabilityState::hotkeyUnavailable},
         {},
         {},
         {}},
        {"hold key released before the host answers",
         Start::hiddenIdle,
         {Answer::hold},
         {holdDown, holdUp, Release{0, true}},
         kHiddenIdle,
         {"show", "hide", "clickThrough:on", "hide", "clickThrough:on"},
         {kTemp, kTemp},
         {}},
        {"a second hold down is ignored",
         Start::visibleIdle,
         {Answer::hold},
         {holdDown, holdDown, Release{0, true}},
         kAnnotating,
         {"clickThrough:off"},
         {kTemp, kTemp},
         {}},
        {"refused show for a hold clears it and reconciles",
         Start::hiddenIdle,
         {Answer::no},
         {holdDown},
         kHiddenIdle,
         {"show", "hide", "clickThrough:on"},
         {kTemp},
         {"setBoardVisible/overlayWindow/rejected",
          "startTemporaryAnnotating/overlayInteraction/rejected"}},
        {"a hide during a hold ends the hold without restoring it",
         Start::visiblePointer,
         {},
         {holdDown, toggleVisibility, holdUp},
         kHiddenIdle,
         {"clickThrough:off", "hide", "clickThrough:on"},
         {kTemp, kTemp, "visibilityChanged"},
         {}},
        {"refused reconcile after a hold suspends",
         Start::hiddenIdle,
         {Answer::yes, Answer::yes, Answer::no},
         {holdDown, holdUp},
         kHiddenSuspended,
         {"show", "clickThrough:off", "hide", "clickThrough:on"},
         {kTemp, kTemp, kTemp, "suspended"},
         {"setBoardVisible/overlayWindow/rejected"}},
        {"a hold running when the coordinator is built ends in its return mode",
         Start::annotatingFromPointer,
         {},
         {holdUp},
         kVisiblePointer,
         {"show", "clickThrough:on"},
         {kTemp},
         {}},

        {"initial publish shows the board",
         Start::visibleIdle,
         {},
         {publishInitial},
         kVisibleIdle,
         {"show"},
         {"refreshNativeInk"},
         {}},
        {"refused initial publish suspends and reconciles",
         Start::visibleIdle,
         {Answer::no},
         {publishInitial},
         kVisibleSuspended,
         {"show", "show", "clickThrough:on"},
         {"suspended"},
         {"setBoardVisible/overlayWindow/rejected"}},
        {"initial publish of a hidden board sends nothing",
         Start::hiddenIdle,
         {},
         {publishInitial},
         kHiddenIdle,
         {},
         {},
         {}},

        {"dispose with a held hide",
         Start::visibleIdle,
         {Answer::hold},
         {toggleVisibility, Dispose{}, Release{0, false}},
         kHiddenIdle,
         {"hide"},
         {"visibilityChanged"},
         {}},
        {"dispose with a held pointer toggle",
         Start::visibleIdle,
         {Answer::hold},
         {togglePointer, Dispose{}, Release{0, true}},
         kVisibleIdle,
         {"clickThrough:on"},
         {"pointerStarting"},
         {}},
        {"nothing runs after dispose",
         Start::hiddenIdle,
         {},
         {Dispose{}, toggleVisibility, togglePointer, holdDown, holdUp, publishInitial, activate},
         kHiddenIdle,
         {},
         {},
         {}},
    };
    return table;
}

// Owns everything one run needs. The callbacks capture this, so a harness has to stay at one
// address while its coordinator exists. Member order matters too: the host takes the executor's
// address, and the coordinator comes last so that it is destroyed before what its callbacks use.
struct InteractionHarness {
    ManualExecutor executor;
    ScriptedHost host{executor};
    std::shared_ptr<InMemoryDiagnosticLogger> logger =
        std::make_shared<InMemoryDiagnosticLogger>(100);
    // Shared with the coordinator by pointer, which lets a test read the board directly after a
    // step.
    BoardSessionController session;
    Strings notices;
    // Held by pointer so that a test can swap in a coordinator with other callbacks while keeping
    // the same host and session.
    std::unique_ptr<BoardInteractionCoordinator> coordinator;

    // The coordinator is created in the body, after the members its callbacks reach have been
    // built. An exception from host.answer passes straight through these lambdas, which is how
    // Answer::raise gets to the coordinator.
    explicit InteractionHarness(BoardSessionPtr start) : session(std::move(start)) {
        coordinator = std::make_unique<BoardInteractionCoordinator>(
            BoardInteractionCoordinator::Collaborators{
                .logger = logger,
                .sessionController = &session,
                .setBoardVisible =
                    [this](bool visible) { return host.answer(visible ? "show" : "hide"); },
                .setPointerModeEnabled =
                    [this](bool on) {
                        return host.answer(on ? "clickThrough:on" : "clickThrough:off");
                    },
                .ensureDisplayReady = [this] { return host.answer("ensureDisplayReady"); },
                .onUpdate =
                    [this](BoardInteractionUpdate update) {
                        // Drops the common prefix, so "BoardInteractionUpdate.pointerEntered" is
                        // stored as "pointerEntered". A text shorter than the prefix would make
                        // substr throw.
                        notices.emplace_back(boardInteractionUpdateText(update).substr(
                            std::string_view("BoardInteractionUpdate.").size()));
                    },
            });
    }

    // Starts the action without running the executor, and drops any future the coordinator
    // returns. A bare Action argument selects this overload rather than the Step one, so a test
    // that passes Action::holdDown sees the state right after the call.
    void run(Action action) {
        switch (action) {
            case Action::toggleVisibility:
                coordinator->toggleVisibility();
                break;
            case Action::togglePointer:
                coordinator->togglePointerMode();
                break;
            case Action::holdDown:
                coordinator->startTemporaryAnnotating();
                break;
            case Action::holdUp:
                coordinator->finishTemporaryAnnotating();
                break;
            case Action::publishInitial:
                coordinator->publishInitialVisible();
                break;
            case Action::activate:
                coordinator->activateExistingWindow();
                break;
        }
    }

    // Performs one step and then drains the executor. The last branch takes whatever is neither an
    // Action nor a Release, so a new kind of step needs its own branch or it would dispose the
    // coordinator.
    void run(const Step& step) {
        if (const Action* action = std::get_if<Action>(&step)) {
            run(*action);
        } else if (const Release* release = std::get_if<Release>(&step)) {
            host.release(release->held, release->value);
        } else {
            coordinator->dispose();
        }
        // Lets follow-up work finish before the next step, leaving open what waits on a held
        // answer.
        executor.runUntilIdle();
    }

    // Reduces the logged events to strings such as "setBoardVisible/overlayWindow/rejected", which
    // can be compared with a row in one check.
    Strings failureEvents() const {
        Strings events;
        for (const DiagnosticEvent& event : logger->recentEvents(100)) {
            // An event of another kind fails the test but does not stop the loop. ASSERT_EQ would
            // not compile here, because the function returns a value.
            EXPECT_EQ(event.name(), "native.failure");
            const auto& p = event.properties();
            events.push_back(p.at("operation").get<std::string>() + "/" +
                             p.at("service").get<std::string>() + "/" +
                             p.at("code").get<std::string>());
        }
        return events;
    }
};

// The checks are EXPECT rather than ASSERT, so a failing row does not keep the later rows from
// running.
TEST(BoardInteractionCoordinatorTest, ScenarioTable) {
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        // A new harness for each row starts the logs and held indexes from zero, so rows cannot
        // affect one another.
        InteractionHarness harness(startSession(scenario.start));
        harness.host.script(scenario.script);

        for (const Step& step : scenario.steps) {
            // A Step argument picks the overload that drains the executor.
            harness.run(step);
        }

        // Taken after the last step, so it refers to the board the steps left behind.
        const BoardSession& session = *harness.session.session();
        EXPECT_EQ(session.visibility(), scenario.outcome.visibility);
        EXPECT_EQ(session.interactionMode(), scenario.outcome.mode);
        EXPECT_EQ(session.availability(), scenario.outcome.availability);
        EXPECT_EQ(harness.host.calls(), scenario.calls);
        EXPECT_EQ(harness.notices, scenario.notices);
        EXPECT_EQ(harness.failureEvents(), scenario.events);
        // Holds for every row, including those that fail, overlap or dispose. A flag left set
        // would matter, since a toggle made while another one waits is ignored.
        EXPECT_FALSE(harness.coordinator->pointerRequestPending());
    }
}

// Follows the pending flag through a normal start and through a dispose while a second start is
// still open.
TEST(BoardInteractionCoordinatorTest, HoldIsPendingOnlyWhileItsStartWaitsForTheHost) {
    InteractionHarness harness(startSession(Start::hiddenIdle));
    harness.host.script({Answer::hold});

    // This overload leaves the executor alone, so the flag must already be set when
    // startTemporaryAnnotating returns.
    harness.run(Action::holdDown);
    EXPECT_TRUE(harness.coordinator->temporaryAnnotationPending());

    // Release is converted to a Step, so this call does drain the executor and the start can
    // finish. The script is used up by now, and later host calls succeed.
    harness.run(Release{0, true});
    EXPECT_FALSE(harness.coordinator->temporaryAnnotationPending());
    EXPECT_EQ(harness.session.session()->interactionMode(), InteractionMode::temporaryAnnotating);

    harness.run(Action::holdUp);
    // A fresh script, since the first one held a single answer that has already been taken.
    harness.host.script({Answer::hold});
    harness.run(Action::holdDown);
    EXPECT_TRUE(harness.coordinator->temporaryAnnotationPending());
    // The second start has not completed, so it is dispose itself that has to clear the flag.
    harness.coordinator->dispose();
    EXPECT_FALSE(harness.coordinator->temporaryAnnotationPending());
}

// An exception from the page's callback must end the toggle as a failed future, with the pending
// flag cleared and the closing notice still sent.
TEST(BoardInteractionCoordinatorTest, PointerToggleClearsItsRequestWhenThePageRaises) {
    InteractionHarness harness(startSession(Start::visibleIdle));
    // Records before throwing, so the failing notice is in the list too. It throws for
    // pointerStarting alone, which lets pointerFinished through, and it keeps the full text with
    // its prefix.
    auto onUpdate = [&](BoardInteractionUpdate update) {
        harness.notices.emplace_back(boardInteractionUpdateText(update));
        if (update == BoardInteractionUpdate::pointerStarting) {
            throw std::runtime_error("page failed");
        }
    };
    // Replaces the harness's own coordinator. The callbacks ignore their flag, so the log would
    // not tell on from off; this test does not check host calls.
    harness.coordinator =
        std::make_unique<BoardInteractionCoordinator>(BoardInteractionCoordinator::Collaborators{
            .logger = harness.logger,
            .sessionController = &harness.session,
            .setBoardVisible = [&](bool) { return harness.host.answer("show"); },
            .setPointerModeEnabled = [&](bool) { return harness.host.answer("clickThrough"); },
            .ensureDisplayReady = [&] { return harness.host.answer("ensureDisplayReady"); },
            .onUpdate = onUpdate});

    // The future is kept here, unlike in the harness, because its result is what the test is
    // about.
    const Future<void> toggle = harness.coordinator->togglePointerMode();
    harness.executor.runUntilIdle();

    // Has to be an ASSERT: the next line dereferences peek(), which needs a finished future.
    ASSERT_TRUE(toggle.isReady());
    EXPECT_FALSE(toggle.peek()->hasValue());
    EXPECT_FALSE(harness.coordinator->pointerRequestPending());
    EXPECT_EQ(harness.notices, (Strings{"BoardInteractionUpdate.pointerStarting",
                                        "BoardInteractionUpdate.pointerFinished"}));
}

// Makes each attempt to record an event fail.
class ThrowingLogger final : public DiagnosticLogger {
  public:
    void record(const DiagnosticEvent&) override { throw std::runtime_error("disk full"); }
};

// Refuses a hide while the logger throws on each record. The board must still end up suspended,
// and the toggle must still complete without an error.
TEST(BoardInteractionCoordinatorTest, AFailingLoggerDoesNotDisturbTheRollback) {
    InteractionHarness harness(startSession(Start::visibleIdle));
    harness.coordinator =
        std::make_unique<BoardInteractionCoordinator>(BoardInteractionCoordinator::Collaborators{
            .logger = std::make_shared<ThrowingLogger>(),
            .sessionController = &harness.session,
            .setBoardVisible = [&](bool) { return harness.host.answer("show"); },
            .setPointerModeEnabled = [&](bool) { return harness.host.answer("clickThrough"); },
            .ensureDisplayReady = [&] { return harness.host.answer("ensureDisplayReady"); },
            .onUpdate = [](BoardInteractionUpdate) {}});
    // The first host call, the hide, is refused and the rollback calls after it succeed. The log
    // would show that hide as "show", since the callback above ignores its flag.
    harness.host.script({Answer::no});

    const Future<void> toggle = harness.coordinator->toggleVisibility();
    harness.executor.runUntilIdle();

    ASSERT_TRUE(toggle.isReady());
    // Neither the refusal nor the logger's exception may surface through the future; a refused
    // hide shows in the board state instead.
    EXPECT_TRUE(toggle.peek()->hasValue());
    // The same availability that the table expects for a refused hide with a working logger.
    EXPECT_EQ(harness.session.session()->availability(), AvailabilityState::suspended);
}

}  // namespace
}  // namespace corvane
