/*
 * Runs a SettingsController against an in-memory store, a scripted hotkey registrar and an
 * in-memory logger. Tests compare three records: the hotkeys the host was asked to register, the
 * settings the store was asked to write and the failure codes that were logged. Operations are
 * started on the controller and finished by running the fixture's ManualExecutor, usually through
 * settle(). A load has to come first, since a save before it is refused. The hotkeys configured in
 * the file and those in force at the host are followed separately, because they part when the host
 * refuses some.
 */
#include "app/controllers/SettingsController.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "toolkit/async/ManualExecutor.h"

namespace corvane {
namespace {

using Field = HotkeySettings::Field;
using Json = nlohmann::ordered_json;
using Registration = HotkeySettingsRegistrationResult;
using OperationFailure = SettingsOperationFailure;

// Keeps what it is given in memory; the test scripts what load and save answer.
class FakeSettingsStore final : public SettingsStore {
  public:
    // Called anew for each load, so a test can replace it at any time before the load runs. By
    // default it answers with default settings and no failure.
    std::function<SettingsLoadResult()> loadAnswer = [] {
        return SettingsLoadResult{SettingsLoadStatus::defaultsUsed, BoardSettings(), {}};
    };
    bool saveSucceeds = true;
    std::vector<BoardSettings> saveRequests;  // every value asked to be written

    toolkit::Future<SettingsLoadResult> load() override {
        // loadAnswer() runs before any future exists, so a script that throws makes load() itself
        // throw instead of returning a failed future.
        return toolkit::Future<SettingsLoadResult>::ready(loadAnswer(),
                                                          toolkit::Executor::requireCurrent());
    }
    toolkit::Future<SettingsSaveResult> save(const BoardSettings& settings) override {
        // Recorded before the outcome is chosen, so a write that fails counts as a request too.
        saveRequests.push_back(settings);
        SettingsSaveResult result{SettingsSaveStatus::saved, {}};
        if (!saveSucceeds) {
            result = {SettingsSaveStatus::failure,
                      SettingsFailure{SettingsFailureCode::writeFailed, "disk full"}};
        }
        return toolkit::Future<SettingsSaveResult>::ready(result,
                                                          toolkit::Executor::requireCurrent());
    }
};

SettingsLoadResult loaded(BoardSettings settings) {
    return {SettingsLoadStatus::loaded, std::move(settings), {}};
}

const HotkeyBinding kF5("F5");
const Registration kSucceeded{};
// One refused action is enough to fail the whole set: the tests that answer with this expect
// registrationFailed and a return to the default hotkeys.
const Registration kPenRefused{{HotkeyAction::selectPen}, false};

class SettingsControllerTest : public ::testing::Test {
  protected:
    // Every controller built here shares the fixture's store, logger and registration lists, so a
    // test that builds another must first clear or skip what the earlier one left there.
    std::shared_ptr<SettingsController> makeController() {
        return SettingsController::create(
            {.store = store,
             .registerHotkeys =
                 [this](HotkeySettings hotkeys) {
                     // Recorded before the answer is picked, so attempts that are refused or raise
                     // appear in the list as well.
                     registered.push_back(hotkeys);
                     Registration answer;
                     if (!registrationAnswers.empty()) {
                         const auto next = registrationAnswers.front();
                         registrationAnswers.pop_front();
                         // The entry is already popped when this throws, so the attempt to restore
                         // the old hotkeys gets the next answer. With a queue of just one nullopt,
                         // the first registration raises and the restoration succeeds.
                         if (!next) {
                             throw std::runtime_error("registrar gone");
                         }
                         answer = *next;
                     }
                     return toolkit::Future<Registration>::ready(answer, executor);
                 },
             .platform = HotkeyPlatform::macos,
             .logger = logger,
             .clock = fixedClock(Instant{})});
    }

    // Runs all queued work, including operations started earlier. One run is enough because the
    // store and the registrar answer with futures that are already ready.
    SettingsOperationResult settle(toolkit::Future<SettingsOperationResult> future) {
        executor.runUntilIdle();
        EXPECT_TRUE(future.isReady());
        return future.peek()->value();
    }

    // Moves the mark to the end of the log. Loops need this because their rows share one logger.
    void forgetEvents() { eventsSeen = logger->size(); }

    // The codes of the "settings.operation_failed" events since the last forgetEvents(), in
    // order.
    std::vector<std::string> failureCodes() const {
        std::vector<std::string> codes;
        // Asks for as many of the newest events as were added since the mark: with 3 events at the
        // mark and 5 now, the last 2. This relies on size() growing with each event.
        for (const auto& event : logger->recentEvents(logger->size() - eventsSeen)) {
            // Because name and severity are checked for each event, any other kind of event logged
            // since the mark fails the test.
            EXPECT_EQ(event.name(), SettingsController::kOperationFailedEvent);
            EXPECT_EQ(event.severity(), DiagnosticSeverity::warning);
            codes.push_back(Json(event.properties()).at("code").get<std::string>());
        }
        return codes;
    }

    toolkit::ManualExecutor executor;
    std::shared_ptr<FakeSettingsStore> store = std::make_shared<FakeSettingsStore>();
    std::shared_ptr<InMemoryDiagnosticLogger> logger =
        std::make_shared<InMemoryDiagnosticLogger>(100);
    std::size_t eventsSeen = 0;
    std::vector<HotkeySettings> registered;  // every registration asked for
    // The answers of the next registrations; none raises. Past the end they succeed.
    std::deque<std::optional<Registration>> registrationAnswers;
    // Members are initialised in declaration order, and makeController() reads the store and the
    // logger, so this must stay below them.
    std::shared_ptr<SettingsController> controller = makeController();
};

// Each row scripts a stored file and the host's answers, then checks what the controller reports,
// logs and registers. Whatever goes wrong, the load must end with usable settings.
TEST_F(SettingsControllerTest, TheStartUpLoadAnswersWhatIsInForce) {
    const auto custom = HotkeySettings().with(Field::pen, kF5);
    // Pen gets the key that undo already has, so two actions share one binding.
    const auto duplicate = HotkeySettings().with(Field::pen, HotkeySettings().undo());
    const auto unbindable = HotkeySettings().with(Field::clear, HotkeyBinding("Escape"));
    const auto raising = []() -> SettingsLoadResult { throw std::runtime_error("store gone"); };
    const auto unreadable = [] {
        return SettingsLoadResult{SettingsLoadStatus::failure, BoardSettings(),
                                  SettingsFailure{SettingsFailureCode::invalidJson, "bad"}};
    };
    // 2 differs from the 0 expected after a failed load, so the background shows whether the rest
    // of the file was kept.
    const BoardSettings blackboard = BoardSettings().copyWith({.backgroundMode = 2});
    struct Case {
        const char* name;
        std::function<SettingsLoadResult()> load;
        std::deque<std::optional<Registration>> registrations;
        std::optional<OperationFailure> failure;
        std::vector<std::string> codes;
        HotkeySettings inForce;                  // the hotkeys answered
        std::vector<HotkeySettings> registered;  // what the host was asked to take
        bool hotkeysRegistered;
        bool restored;
    };
    // Invalid hotkeys never reach the host, which sees only the defaults. Valid ones that are
    // refused give two registrations, the file's and then the defaults. With {kPenRefused} the
    // first answer refuses custom and the empty queue then accepts the defaults, so
    // hotkeysRegistered is true. With two refusals the defaults fail as well: it is false, and
    // "nativeRestoreFailed" follows "registrationFailed". An unreadable file also ends with the
    // defaults, but that does not count as a restoration.
    const std::vector<Case> cases = {
        {"file missing",
         [] {
             return SettingsLoadResult{SettingsLoadStatus::defaultsUsed, {}, {}};
         },
         {},
         std::nullopt,
         {},
         HotkeySettings(),
         {HotkeySettings()},
         true,
         false},
        {"custom hotkeys",
         [&] { return loaded(blackboard.copyWith({.hotkeys = custom})); },
         {},
         std::nullopt,
         {},
         custom,
         {custom},
         true,
         false},
        {"unreadable file",
         unreadable,
         {},
         OperationFailure::loadFailed,
         {"loadFailed"},
         HotkeySettings(),
         {HotkeySettings()},
         true,
         false},
        {"store raises",
         raising,
         {},
         OperationFailure::loadFailed,
         {"loadFailed"},
         HotkeySettings(),
         {HotkeySettings()},
         true,
         false},
        {"duplicate hotkeys",
         [&] { return loaded(blackboard.copyWith({.hotkeys = duplicate})); },
         {},
         OperationFailure::invalidHotkeys,
         {"invalidHotkeys"},
         HotkeySettings(),
         {HotkeySettings()},
         true,
         true},
        {"a key without code",
         [&] { return loaded(blackboard.copyWith({.hotkeys = unbindable})); },
         {},
         OperationFailure::invalidHotkeys,
         {"invalidHotkeys"},
         HotkeySettings(),
         {HotkeySettings()},
         true,
         true},
        {"host refuses one",
         [&] { return loaded(blackboard.copyWith({.hotkeys = custom})); },
         {kPenRefused},
         OperationFailure::registrationFailed,
         {"registrationFailed"},
         HotkeySettings(),
         {custom, HotkeySettings()},
         true,
         true},
        {"restore refused too",
         [&] { return loaded(blackboard.copyWith({.hotkeys = custom})); },
         {kPenRefused, kPenRefused},
         OperationFailure::registrationFailed,
         {"registrationFailed", "nativeRestoreFailed"},
         HotkeySettings(),
         {custom, HotkeySettings()},
         false,
         true},
        {"registration raises",
         [&] { return loaded(blackboard.copyWith({.hotkeys = custom})); },
         {std::nullopt},
         OperationFailure::registrationFailed,
         {"registrationUnexpected", "registrationFailed"},
         HotkeySettings(),
         {custom, HotkeySettings()},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetEvents();
        registered.clear();
        registrationAnswers = c.registrations;
        store->loadAnswer = c.load;
        // A new controller for each row, so the hotkeys and settings of the row before cannot
        // influence this one.
        controller = makeController();

        const auto result = settle(controller->load());

        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(failureCodes(), c.codes);
        EXPECT_EQ(result.settings.hotkeys(), c.inForce);
        EXPECT_EQ(registered, c.registered);
        EXPECT_EQ(result.hotkeysRegistered, c.hotkeysRegistered);
        EXPECT_EQ(result.restoration.has_value(), c.restored);
        EXPECT_EQ(controller->settings(), result.settings);
        // Only a failed load loses the rest of the file; refused hotkeys do not.
        const std::int64_t background =
            c.failure == OperationFailure::loadFailed ? 0 : c.load().settings.backgroundMode();
        // The expected value comes from calling c.load() a second time. The loadFailed branch
        // skips that call, so the row whose load raises does not throw here.
        EXPECT_EQ(result.settings.backgroundMode(), background);
        // The list is not cleared between rows, so this covers all rows so far. In particular, the
        // defaults that replace refused hotkeys are not written over the file.
        EXPECT_TRUE(store->saveRequests.empty()) << "loading writes nothing";
    }
}

// registration holds the first attempt and restoration the one that put the defaults back, so a
// caller can see both outcomes.
TEST_F(SettingsControllerTest, AResultCarriesBothRegistrationsOfAFailure) {
    registrationAnswers = {std::nullopt};
    store->loadAnswer = [] {
        return loaded(
            BoardSettings().copyWith({.hotkeys = HotkeySettings().with(Field::pen, kF5)}));
    };
    const auto result = settle(controller->load());

    ASSERT_TRUE(result.registration);
    EXPECT_EQ(result.registration->failedActions,
              std::vector(kAllHotkeyActions.begin(), kAllHotkeyActions.end()))
        << "a registration that raised fails all seventeen, in declaration order";
    // Comparing the optional with a value also fails when it is empty, so this shows that a
    // restoration took place.
    EXPECT_EQ(result.restoration, kSucceeded);
}

TEST_F(SettingsControllerTest, SavingHotkeysRegistersThemOnlyWhenTheyChange) {
    settle(controller->load());
    // Drops the registration made by the load, so the empty check below speaks of the save alone.
    registered.clear();

    // Equal to those registered: the host is not asked, the file is rewritten.
    const auto same = settle(controller->saveHotkeys(HotkeySettings()));
    EXPECT_EQ(same.failure, std::nullopt);
    EXPECT_EQ(same.registration, kSucceeded) << "the registration still in force";
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(store->saveRequests.size(), 1u);

    const auto custom = HotkeySettings().with(Field::pen, kF5);
    const auto changed = settle(controller->saveHotkeys(custom));
    EXPECT_EQ(changed.failure, std::nullopt);
    EXPECT_EQ(registered, std::vector{custom});
    ASSERT_EQ(store->saveRequests.size(), 2u);
    EXPECT_EQ(store->saveRequests.back().hotkeys(), custom);
    EXPECT_EQ(changed.settings.hotkeys(), custom);
    EXPECT_TRUE(changed.hotkeysRegistered);
    // The mark was not moved in this test, so the load is covered by this check too.
    EXPECT_TRUE(failureCodes().empty());
}

// The later a save fails, the more has to be undone. Invalid hotkeys reach neither host nor store,
// and a refusal by the host stops the save before the write. A failed write comes after the host
// has taken the new hotkeys, so the old ones must be registered again.
TEST_F(SettingsControllerTest, AFailedHotkeySaveKeepsThePreviousHotkeysInForce) {
    settle(controller->load());
    const auto custom = HotkeySettings().with(Field::pen, kF5);
    struct Case {
        const char* name;
        HotkeySettings hotkeys;
        std::deque<std::optional<Registration>> registrations;
        bool saveSucceeds;
        OperationFailure failure;
        std::vector<HotkeySettings> registered;
        std::size_t saveRequests;
        std::vector<std::string> codes;
    };
    // In the "write fails" row the host accepts custom, the store gets its 1 request and fails,
    // and the defaults are registered again: two registrations, one write.
    const std::vector<Case> cases = {
        {"duplicate",
         HotkeySettings().with(Field::pen, HotkeySettings().clear()),
         {},
         true,
         OperationFailure::invalidHotkeys,
         {},
         0,
         {"invalidHotkeys"}},
        {"a key without code",
         HotkeySettings().with(Field::undo, HotkeyBinding("Tab")),
         {},
         true,
         OperationFailure::invalidHotkeys,
         {},
         0,
         {"invalidHotkeys"}},
        {"host refuses",
         custom,
         {kPenRefused},
         true,
         OperationFailure::registrationFailed,
         {custom, HotkeySettings()},
         0,
         {"registrationFailed"}},
        {"write fails",
         custom,
         {},
         false,
         OperationFailure::saveFailed,
         {custom, HotkeySettings()},
         1,
         {"saveFailed"}},
    };
    // All rows use the controller loaded above, so each must leave the default hotkeys in force
    // for the next to start from the same state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetEvents();
        registered.clear();
        store->saveRequests.clear();
        store->saveSucceeds = c.saveSucceeds;
        registrationAnswers = c.registrations;

        const auto result = settle(controller->saveHotkeys(c.hotkeys));

        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(registered, c.registered);
        EXPECT_EQ(store->saveRequests.size(), c.saveRequests);
        EXPECT_EQ(failureCodes(), c.codes);
        EXPECT_EQ(result.settings.hotkeys(), HotkeySettings());
        EXPECT_TRUE(result.hotkeysRegistered);
        // Two registrations mean an attempt and a return to the old hotkeys, so a restoration is
        // reported exactly then.
        EXPECT_EQ(result.restoration.has_value(), c.registered.size() == 2);
        if (c.registered.size() == 2) {
            EXPECT_TRUE(result.registration) << "both results are answered";
        }
    }
}

TEST_F(SettingsControllerTest, DrawingDefaultsWriteTheConfiguredHotkeysAndNeverTouchTheHost) {
    // The file's hotkeys are valid but the host refuses one: the defaults are in force.
    const auto custom = HotkeySettings().with(Field::pen, kF5);
    store->loadAnswer = [&] { return loaded(BoardSettings().copyWith({.hotkeys = custom})); };
    // Refuses the file's hotkeys at the load; the defaults registered next are accepted because
    // the queue is empty by then.
    registrationAnswers = {kPenRefused};
    settle(controller->load());
    registered.clear();
    forgetEvents();

    const auto result = settle(controller->saveDrawingPreferences(
        DrawingPreferencesPatch({.background = BoardBackgroundMode::whiteboard})));

    EXPECT_EQ(result.failure, std::nullopt);
    EXPECT_TRUE(registered.empty());
    ASSERT_EQ(store->saveRequests.size(), 1u);
    // The hotkeys from the file are written, not the defaults in force. Otherwise changing a
    // background would erase the user's hotkeys just because the host refused one.
    EXPECT_EQ(store->saveRequests[0].hotkeys(), custom);
    EXPECT_EQ(store->saveRequests[0].backgroundMode(), 1);
    EXPECT_EQ(result.settings.hotkeys(), HotkeySettings());
    EXPECT_EQ(result.settings.backgroundMode(), 1);

    // A patch the settings cannot take is refused as a whole.
    const auto refused = settle(controller->saveDrawingPreferences(DrawingPreferencesPatch(
        {.background = BoardBackgroundMode::blackboard, .penThickness = 0.0})));
    EXPECT_EQ(refused.failure, OperationFailure::invalidSettings);
    // The patch also held a valid background. That it is still 1, with no second write, shows that
    // no part of the patch was applied.
    EXPECT_EQ(refused.settings.backgroundMode(), 1);
    EXPECT_EQ(store->saveRequests.size(), 1u);
    // The refusal during the load is not listed, because the mark was moved after it.
    EXPECT_EQ(failureCodes(), std::vector<std::string>{"invalidSettings"});
}

// A drawing save writes the configured hotkeys along with its own change. Here those are invalid,
// so it is refused until a hotkey save replaces them.
TEST_F(SettingsControllerTest, InvalidLoadedHotkeysBlockDrawingSavesUntilValidOnesAreSaved) {
    const auto duplicate = HotkeySettings().with(Field::pen, HotkeySettings().undo());
    store->loadAnswer = [&] { return loaded(BoardSettings().copyWith({.hotkeys = duplicate})); };
    settle(controller->load());
    const DrawingPreferencesPatch patch({.penThickness = 6.0});

    // Tried twice because a refused attempt must not lift the block.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(settle(controller->saveDrawingPreferences(patch)).failure,
                  OperationFailure::invalidHotkeys);
    }
    EXPECT_TRUE(store->saveRequests.empty());

    // The defaults are already in force at the host, yet saving them matters: they replace the
    // invalid configured hotkeys, and the same patch is then accepted.
    EXPECT_EQ(settle(controller->saveHotkeys(HotkeySettings())).failure, std::nullopt);
    EXPECT_EQ(settle(controller->saveDrawingPreferences(patch)).failure, std::nullopt);
    ASSERT_EQ(store->saveRequests.size(), 2u);
    EXPECT_EQ(store->saveRequests[1].hotkeys(), HotkeySettings());
    EXPECT_EQ(store->saveRequests[1].penThickness(), 6.0);
}

TEST_F(SettingsControllerTest, UnknownTopLevelEntriesSurviveEverySave) {
    store->loadAnswer = [] {
        return loaded(BoardSettings::fromJsonMap(
            Json::parse(R"({"future_feature": {"on": true}, "background_mode": 2})")));
    };
    settle(controller->load());

    // Hotkey and drawing saves alternate, so both ways of writing must carry the unknown entry,
    // each starting from what the save before left.
    settle(controller->saveHotkeys(HotkeySettings().with(Field::pen, kF5)));
    settle(controller->saveDrawingPreferences(DrawingPreferencesPatch({.penThickness = 5.0})));
    settle(controller->saveHotkeys(HotkeySettings()));

    ASSERT_EQ(store->saveRequests.size(), 3u);
    for (const auto& written : store->saveRequests) {
        EXPECT_EQ(written.toJsonMap().at("future_feature"), Json::parse(R"({"on": true})"));
        EXPECT_EQ(written.backgroundMode(), 2);
    }
    // The last write was a hotkey save, so 5.0 shows that it kept the thickness set by the drawing
    // save before it.
    EXPECT_EQ(store->saveRequests.back().penThickness(), 5.0);
}

TEST_F(SettingsControllerTest, OperationsRunInCallOrderAndSavesBeforeTheLoadAreRefused) {
    // Nothing has been loaded yet, so the save is refused without asking the host or logging a
    // failure.
    const auto early = settle(controller->saveHotkeys(HotkeySettings()));
    EXPECT_EQ(early.failure, OperationFailure::notInitialized);
    EXPECT_TRUE(failureCodes().empty()) << "nothing is recorded";
    EXPECT_TRUE(registered.empty());

    // Queued together: each runs on what the one before left; the hotkeys given are copied at
    // the call.
    auto hotkeys = HotkeySettings().with(Field::pen, kF5);
    auto load = controller->load();
    auto first = controller->saveHotkeys(hotkeys);
    // Changed before the executor runs. Had the controller kept a reference to this variable, the
    // first save would write the defaults and the F5 checks below would fail.
    hotkeys = HotkeySettings();
    auto second =
        controller->saveDrawingPreferences(DrawingPreferencesPatch({.shapeThickness = 9.0}));
    // A single run finishes all three operations, each of which waits only for the one before it.
    executor.runUntilIdle();

    ASSERT_TRUE(load.isReady() && first.isReady() && second.isReady());
    EXPECT_EQ(load.peek()->value().failure, std::nullopt);
    EXPECT_EQ(first.peek()->value().settings.hotkeys().pen(), kF5);
    const auto& last = second.peek()->value();
    EXPECT_EQ(last.settings.hotkeys().pen(), kF5);
    EXPECT_EQ(last.settings.shapeThickness(), 9.0);
    ASSERT_EQ(store->saveRequests.size(), 2u);
    // The drawing save was given no hotkeys, so F5 in its write can only come from the hotkey save
    // queued ahead of it.
    EXPECT_EQ(store->saveRequests[1].hotkeys().pen(), kF5);
}

}  // namespace
}  // namespace corvane
