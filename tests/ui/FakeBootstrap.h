/*
 * Stands in for the application's host in tests: a bootstrap whose functions record what they were
 * asked and answer from state the test controls. FakeBootstrap fills the function slots of an
 * AppBootstrap with lambdas that append to public lists, then answer at once, through a
 * ScriptedHostCall, or with a promise kept until the test settles it. Futures, streams and delays
 * are built on one ManualExecutor, so delayed work waits for the test to run it. The lambdas point
 * back at their fake, so the fake and the executor must stay in place and alive while the
 * bootstrap can still be called.
 */
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime/AppBootstrap.h"
#include "diagnostics/CompositeDiagnosticLogger.h"
#include "diagnostics/FilteredDiagnosticLogger.h"
#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "toolkit/async/ManualExecutor.h"
#include "toolkit/async/Stream.h"

namespace corvane::testing_support {

// One host operation of the fake: every call is logged, and answered true at once unless the
// test has scripted answers (false, or held until it releases them).
class ScriptedHostCall {
  public:
    // An answer of hold leaves the future open until release() settles it.
    enum class Answer { yes, no, hold };

    explicit ScriptedHostCall(toolkit::ManualExecutor& executor) : executor_(&executor) {}

    // Replaces whatever was left of an earlier script. With {no, hold} and holdAll off, the first
    // call gets false, the second stays open and the third falls back to true.
    void script(std::vector<Answer> answers) { script_.assign(answers.begin(), answers.end()); }
    // Changes the fallback for later calls. Calls already held stay open after holdAll(false) and
    // still need release().
    void holdAll(bool hold) { holdAll_ = hold; }

    toolkit::Future<bool> answer() {
        ++calls_;
        // The fallback is picked first and a scripted answer then overrides it, so even under
        // holdAll(true) a scripted yes or no is answered at once.
        Answer next = holdAll_ ? Answer::hold : Answer::yes;
        if (!script_.empty()) {
            next = script_.front();
            script_.pop_front();
        }
        if (next == Answer::hold) {
            // Queued at the back, so release() settles held calls in the order they were made.
            held_.emplace_back(*executor_);
            return held_.back().future();
        }
        return toolkit::Future<bool>::ready(next == Answer::yes, *executor_);
    }

    // Answers the oldest held call.
    void release(bool value) {
        // Needs a held call, since front() on an empty deque is undefined; heldCount() tells. The
        // promise leaves the queue before it is settled, so a call made in reaction to the answer
        // meets a queue that no longer contains this one.
        toolkit::Promise<bool> promise = held_.front();
        held_.pop_front();
        promise.setValue(value);
    }
    std::size_t heldCount() const { return held_.size(); }
    // Counts a call when it is made, so held calls are included before they are answered.
    int calls() const { return calls_; }

  private:
    toolkit::ManualExecutor* executor_;
    std::deque<Answer> script_;
    std::deque<toolkit::Promise<bool>> held_;
    bool holdAll_ = false;
    int calls_ = 0;
};

// The host's native ink layer: it can paint every command list the test's `canPaint` allows,
// takes frames and answers each at once (or after `answerDelay` of virtual time) with the next
// scripted result, or with native painting when none is scripted, and counts its clears.
class FakeNativeInkHost {
  public:
    explicit FakeNativeInkHost(toolkit::ManualExecutor& executor) : executor_(&executor) {}

    static NativeInkSubmitResult painting(std::int64_t commandCount = 3) {
        NativeInkSubmitResult result;
        result.submitted = true;
        result.nativePainting = true;
        result.commandCount = commandCount;
        return result;
    }
    // The frame was taken but nativePainting is not set, which is the case of a layer that accepts
    // frames without showing them.
    static NativeInkSubmitResult notVisible() {
        NativeInkSubmitResult result;
        result.submitted = true;
        result.commandCount = 3;
        result.reasonCode = "native_not_visible";
        return result;
    }
    // Sets nothing but the reason, so submitted and nativePainting keep their defaults.
    static NativeInkSubmitResult refused(std::string reasonCode) {
        NativeInkSubmitResult result;
        result.reasonCode = std::move(reasonCode);
        return result;
    }

    // Switches native ink on and connects its three functions to this object. The lambdas capture
    // this, so the object must not move or die while the bootstrap is in use.
    void attachTo(AppBootstrap& bootstrap) {
        bootstrap.nativeCompositorInk = true;
        bootstrap.canNativeInkPaintFrame = [this](const BoardRenderCommandList& commands) {
            // Counted before canPaint is asked, so a refusal counts as a question too.
            ++paintabilityQuestions;
            return canPaint(commands);
        };
        bootstrap.submitNativeInkFrame = [this](NativeInkFrame frame) {
            // The frame and its time are stored together, so frames[i] was submitted at
            // submittedAt[i], whatever the answer and however late it comes.
            frames.push_back(frame);
            submittedAt.push_back(executor_->now());
            // The result holds a map of constant keys: built in place, never assigned.
            const bool scripted = !script.empty();
            NativeInkSubmitResult result = scripted ? script.front() : painting();
            if (scripted) {
                script.pop_front();
            }
            toolkit::Promise<NativeInkSubmitResult> promise(*executor_);
            // With no delay the promise is settled before its future is returned. Otherwise the
            // answer is fixed now but delivered later: a delay of 500 microseconds on a frame
            // submitted at 2000 is due at 2500 of the executor's time.
            if (answerDelay.count() == 0) {
                promise.setValue(result);
            } else {
                // Promise and result are captured by value because the task runs after this call
                // has returned.
                executor_->postDelayed(answerDelay,
                                       [promise, result]() mutable { promise.setValue(result); });
            }
            return promise.future();
        };
        bootstrap.clearNativeInkFrame = [this] {
            ++clears;
            return toolkit::Future<bool>::ready(true, *executor_);
        };
    }

    // May be replaced at any point, also after attachTo(), because the lambda looks it up on each
    // question.
    std::function<bool(const BoardRenderCommandList&)> canPaint =
        [](const BoardRenderCommandList&) { return true; };
    std::deque<NativeInkSubmitResult> script;
    // Read at each submission, so a change affects later frames and leaves answers already posted
    // as they are.
    std::chrono::microseconds answerDelay{0};
    std::vector<NativeInkFrame> frames;
    std::vector<std::chrono::microseconds> submittedAt;
    int clears = 0;
    int paintabilityQuestions = 0;

  private:
    toolkit::ManualExecutor* executor_;
};

// An application bootstrap over a scripted host on the manual executor: one 1280 by 720 primary
// display, host calls answered true unless scripted otherwise, streams the test adds events to,
// and an in-memory log.
class FakeBootstrap {
  public:
    // The body can fill bootstrap because its member initialiser has already created it. The
    // executor is kept by reference and must outlive this object.
    explicit FakeBootstrap(toolkit::ManualExecutor& executor)
        : executor_(executor),
          log_(std::make_shared<InMemoryDiagnosticLogger>(1000)),
          boardVisible(executor),
          pointerMode(executor),
          regions(executor),
          displayMove(executor),
          textFocus(executor),
          hotkeys(executor),
          holdInterruptions(executor),
          recordingStates(executor),
          topologyChanges(executor),
          inkSamples(executor),
          nativeInk(executor) {
        displays.push_back({.id = "1",
                            .bounds = {0, 0, 1280, 720},
                            .visibleBounds = {0, 0, 1280, 720},
                            .scaleFactor = 1.0,
                            .primary = true});
        // The same log_ fills each logger slot of the composite, so what the policy lets through
        // can be read back with events() and eventNames().
        bootstrap->logger = std::make_shared<FilteredDiagnosticLogger>(
            DiagnosticLogPolicy(LogProfile::development),
            std::make_shared<CompositeDiagnosticLogger>(
                log_, std::vector<std::shared_ptr<DiagnosticLogger>>{log_}, log_, executor));
        bootstrap->requestApplicationExit = [this] { ++exitRequests; };
        bootstrap->setBoardVisible = [this](bool visible) {
            // Visibility, click-through and text focus share hostCalls, so a test can check their
            // order relative to each other. Regions and display moves go to their own lists.
            hostCalls.push_back(visible ? "show" : "hide");
            return boardVisible.answer();
        };
        bootstrap->setPointerModeEnabled = [this](bool enabled) {
            hostCalls.push_back(enabled ? "clickThrough:on" : "clickThrough:off");
            return pointerMode.answer();
        };
        bootstrap->setInteractiveRegions = [this](std::vector<OverlayInteractiveRegion> list,
                                                  double ratio) {
            // Regions and ratio are pushed as a pair, so sentRatios[i] belongs to sentRegions[i].
            sentRegions.push_back(list);
            sentRatios.push_back(ratio);
            return regions.answer();
        };
        bootstrap->getOverlayDisplays = [this] {
            // Reads displays when called: a test that alters the list and then signals
            // topologyChanges gets the new list on the next query.
            return toolkit::Future<std::vector<OverlayDisplayInfo>>::ready(displays, executor_);
        };
        bootstrap->setOverlayDisplay = [this](OverlayDisplayInfo display) {
            movedTo.push_back(display.id);
            return displayMove.answer();
        };
        bootstrap->hotkeyEvents = hotkeys.stream();
        bootstrap->holdInterruptions = holdInterruptions.stream();
        bootstrap->recordingHudStates = recordingStates.stream();
        bootstrap->displayTopologyChanges = topologyChanges.stream();
        bootstrap->inkSamples = inkSamples.stream();
        bootstrap->saveSession = [this](BoardSessionPtr session, std::string title) {
            // The title alone decides the path: "Plan" is stored as /boards/Plan.json, and a
            // second save under that title replaces the first session.
            const std::string path = "/boards/" + title + ".json";
            storedSessions[path] = session;
            // addOrUpdate returns the new index, so its result has to be assigned back. The entry
            // uses a default Instant, which keeps the list independent of the clock.
            recent = recent.addOrUpdate(RecentSessionEntry(title, title, path, Instant()));
            return toolkit::Future<BoardSessionSaveResult>::ready(
                BoardSessionSaveResult::saved(path, std::nullopt), executor_);
        };
        bootstrap->loadSession = [this](std::string path) {
            const auto found = storedSessions.find(path);
            // An unknown path still gives a completed future; the failure travels in its result as
            // fileMissing.
            return toolkit::Future<BoardSessionLoadResult>::ready(
                found == storedSessions.end()
                    ? BoardSessionLoadResult::failed(BoardSessionStoreFailure(
                          BoardSessionStoreFailureCode::fileMissing, "no such file"))
                    : BoardSessionLoadResult::loaded(BoardSessionLoadStatus::loaded, found->second),
                executor_);
        };
        bootstrap->recentSessions = [this] {
            return toolkit::Future<RecentSessionsResult>::ready(
                RecentSessionsResult::listed(recent), executor_);
        };
        bootstrap->defaultBoardExportPath = "/exports/board.png";
        // Records the config and ignores the session. The future stays open until the test settles
        // the matching promise in heldExports.
        bootstrap->exportBoard = [this](BoardSessionPtr /*session*/, BoardExportConfig config) {
            exports.push_back(config);
            heldExports.emplace_back(executor_);
            return heldExports.back().future();
        };
        bootstrap->saveHotkeys = [this](HotkeySettings asked) {
            savedHotkeys.push_back(asked);
            // Hotkey and drawing saves wait in one shared queue. If hotkeys are saved first and
            // drawing defaults second, the first answerSettingsSave() settles the hotkeys.
            heldSettingsSaves.emplace_back(executor_);
            return heldSettingsSaves.back().future();
        };
        bootstrap->saveDrawingPreferences = [this](DrawingPreferencesPatch patch) {
            savedDrawingDefaults.push_back(patch);
            heldSettingsSaves.emplace_back(executor_);
            return heldSettingsSaves.back().future();
        };
        bootstrap->requestTextInputFocus = [this] {
            hostCalls.push_back("textFocus");
            return textFocus.answer();
        };
    }

    // Names of the events logged so far, oldest first.
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const DiagnosticEvent& event : log_->recentEvents(1000)) {
            names.push_back(event.name());
        }
        return names;
    }
    std::vector<DiagnosticEvent> events() const { return log_->recentEvents(1000); }

    std::shared_ptr<AppBootstrap> bootstrap = std::make_shared<AppBootstrap>();
    std::vector<OverlayDisplayInfo> displays;
    std::vector<std::string> hostCalls;
    std::vector<std::vector<OverlayInteractiveRegion>> sentRegions;
    std::vector<double> sentRatios;
    std::vector<std::string> movedTo;
    int exitRequests = 0;
    // Session files by path, and the recent list the saves build.
    std::map<std::string, BoardSessionPtr> storedSessions;
    RecentSessionIndex recent;
    // Settings saves asked for; each waits until the test answers its promise, oldest first.
    std::vector<HotkeySettings> savedHotkeys;
    std::vector<DrawingPreferencesPatch> savedDrawingDefaults;
    std::deque<toolkit::Promise<SettingsOperationResult>> heldSettingsSaves;
    // Needs a waiting save, as front() on an empty deque is undefined. The promise is removed
    // before it is settled, so a follow-up save queues behind the remaining ones.
    void answerSettingsSave(SettingsOperationResult result) {
        toolkit::Promise<SettingsOperationResult> promise = heldSettingsSaves.front();
        heldSettingsSaves.pop_front();
        promise.setValue(std::move(result));
    }
    // Exports asked for; each waits until the test answers its promise.
    std::vector<BoardExportConfig> exports;
    std::deque<toolkit::Promise<BoardExportResult>> heldExports;

  private:
    toolkit::ManualExecutor& executor_;
    std::shared_ptr<InMemoryDiagnosticLogger> log_;

  public:
    ScriptedHostCall boardVisible;
    ScriptedHostCall pointerMode;
    ScriptedHostCall regions;
    ScriptedHostCall displayMove;
    ScriptedHostCall textFocus;
    toolkit::StreamController<AppHotkeyEvent> hotkeys;
    toolkit::StreamController<Signal> holdInterruptions;
    toolkit::StreamController<RecordingHudState> recordingStates;
    toolkit::StreamController<Signal> topologyChanges;
    toolkit::StreamController<InkInputSample> inkSamples;
    // Attached by the tests that switch native compositor ink on.
    FakeNativeInkHost nativeInk;
};

}  // namespace corvane::testing_support
