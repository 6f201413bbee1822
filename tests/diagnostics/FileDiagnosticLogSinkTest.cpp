/*
 * Drives the file sink through buffering, flushing, failure and rotation. Recording an event
 * encodes it into a pending line and starts a timer; the timer or a flush hands the pending lines
 * to a worker as one batch, and at most one batch is in flight. The harness supplies a manual
 * clock and a fake file system, so time moves only when a test advances the executor. Two tests
 * swap in the real file system for rotation and symbolic links.
 */
#include "diagnostics/FileDiagnosticLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "diagnostics/DiagnosticErrors.h"
#include "diagnostics/LogSinkHarness.h"
#include "storage/PosixFileSystem.h"
#include "support/ScratchFolder.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::kLogPath;
using testing::LogSinkHarness;

DiagnosticEvent named(std::string name, DiagnosticProperties properties = {}) {
    return DiagnosticEvent(DiagnosticCategory::hotkey, std::move(name), DiagnosticSeverity::info,
                           Instant{}, std::move(properties));
}

// Parses each line as JSON and returns the names in file order. Text after the last line feed
// would be a torn line, so the scan must end exactly at the end of the text.
std::vector<std::string> namesIn(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        names.push_back(nlohmann::json::parse(text.substr(start, end - start)).at("name"));
    }
    EXPECT_EQ(start, text.size()) << "the text does not end with a line feed";
    return names;
}

// Holds each batch write until the test lets it run.
class GatedLogFileWorker final : public LogFileWorker {
  public:
    // Keeps only a pointer, so the executor must outlive this worker.
    explicit GatedLogFileWorker(toolkit::Executor& executor) : executor_(&executor) {}

    // Queues the work unrun and returns at once. The queued promise and the local one must share
    // their state, because the future is taken from the local copy and completed through the
    // queued one.
    toolkit::Future<LogWriteResult> run(Work work) override {
        toolkit::Promise<LogWriteResult> promise(*executor_);
        waiting_.push_back({std::move(work), promise});
        return promise.future();
    }
    std::size_t waiting() const { return waiting_.size(); }
    // Runs the oldest write on the calling thread and then completes its future. At least one
    // write must be waiting, since front() on an empty deque is undefined. The entry leaves the
    // queue before its work runs, so waiting() no longer counts it.
    void releaseOne() {
        auto [work, promise] = std::move(waiting_.front());
        waiting_.pop_front();
        promise.setValue(work());
    }

  private:
    toolkit::Executor* executor_;
    std::deque<std::pair<Work, toolkit::Promise<LogWriteResult>>> waiting_;
};

// The timer starts with the first line and later lines do not restart it. The advances add up to
// 100 + 100 + 49 = 249 ms, one short of the limit, so nothing is written until the next
// millisecond.
TEST(FileDiagnosticLogSinkTest, BatchesEventsOfOneQuarterSecondIntoOneAppend) {
    LogSinkHarness harness;
    auto sink = harness.makeSink();
    sink->record(named("first"));
    harness.executor.advance(100ms);
    sink->record(named("second"));
    harness.executor.advance(100ms);
    sink->record(named("third"));
    harness.executor.advance(49ms);
    EXPECT_TRUE(harness.files->calls.empty()) << "record touched the file system";
    EXPECT_EQ(sink->pendingLineCount(), 3u);

    harness.executor.advance(1ms);  // 250 ms after the first line
    EXPECT_EQ(harness.appendCount(), 1u);
    EXPECT_THAT(namesIn(harness.files->files.at(kLogPath)),
                ElementsAre("first", "second", "third"));

    sink->record(named("fourth"));  // a new batch with its own timer
    // Counts from "fourth" alone: had the timer kept running from the previous batch, the append
    // would come earlier than 250 ms.
    harness.executor.advance(249ms);
    EXPECT_EQ(harness.appendCount(), 1u);
    harness.executor.advance(1ms);
    EXPECT_EQ(harness.appendCount(), 2u);
    EXPECT_THAT(namesIn(harness.files->files.at(kLogPath)),
                ElementsAre("first", "second", "third", "fourth"));
}

// Both refusals reach the caller of record and happen before anything is buffered, so neither a
// line nor a timer is left behind.
TEST(FileDiagnosticLogSinkTest, RefusesSensitiveAndUnwritableEventsBufferingNothing) {
    LogSinkHarness harness;
    auto sink = harness.makeSink();
    try {
        sink->record(named("leak", {{"rawAudio", "..."}, {"n", 1}}));
        FAIL() << "expected a DiagnosticArgumentError";
    } catch (const DiagnosticArgumentError& error) {
        EXPECT_EQ(error.name(), "event.properties");
        EXPECT_EQ(error.message(), "Diagnostic logs must not include sensitive payloads.");
        // The error lists all top-level keys, the harmless "n" included, but no values, so the
        // payload cannot leak through the message.
        EXPECT_THAT(error.invalidValue(), ElementsAre("rawAudio", "n"));
    }
    // Encoding happens inside record rather than at write time, which is why a NaN throws here and
    // does not cost a whole batch later.
    EXPECT_THROW(sink->record(named("nan", {{"v", std::nan("")}})), DiagnosticEncodingError);
    EXPECT_EQ(sink->pendingLineCount(), 0u);
    EXPECT_EQ(harness.executor.pendingTimers(), 0u);
}

// Only one batch may be with the worker at a time, or lines could land out of order. A flush that
// comes during a write must therefore wait for it and then cover the lines buffered since.
TEST(FileDiagnosticLogSinkTest, FlushDuringAWriteWaitsForItThenWritesWhatCameMeanwhile) {
    LogSinkHarness harness;
    auto gate = std::make_shared<GatedLogFileWorker>(harness.executor);
    auto services = harness.services();
    services.worker = gate;
    auto sink = FileDiagnosticLogSink::create(kLogPath, 1048576, 2, services);

    sink->record(named("a"));
    const auto firstFlush = sink->flush();
    EXPECT_TRUE(sink->isWriting());
    EXPECT_EQ(harness.executor.pendingTimers(), 0u) << "the flush cancels the batch timer";
    sink->record(named("b"));
    const auto secondFlush = sink->flush();
    // One second is well past the 250 ms batch delay, yet the worker still holds only the batch
    // with "a".
    harness.executor.advance(1s);  // the timer of "b" fires too, and must not write early
    ASSERT_EQ(gate->waiting(), 1u);

    gate->releaseOne();
    // The executor delivers the completion of the first write, and that completion starts the
    // batch holding "b". The first flush is ready by now, while the second still depends on "b".
    harness.executor.runUntilIdle();
    EXPECT_TRUE(firstFlush.isReady());
    EXPECT_FALSE(secondFlush.isReady());
    ASSERT_EQ(gate->waiting(), 1u) << "the lines buffered meanwhile form the next batch";

    gate->releaseOne();
    harness.executor.runUntilIdle();
    EXPECT_TRUE(secondFlush.isReady());
    EXPECT_FALSE(sink->isWriting());
    EXPECT_THAT(namesIn(harness.files->files.at(kLogPath)), ElementsAre("a", "b"));
}

// Logging must not disturb the program, so a write error is counted and remembered but not thrown
// or passed on through the flush future. The failed lines are not retried: the file later holds
// "kept" and no "lost".
TEST(FileDiagnosticLogSinkTest, AFailedBatchIsLostAndTheNextOneIsWritten) {
    LogSinkHarness harness;
    auto sink = harness.makeSink();
    harness.files->failWhen("append", kLogPath, std::errc::no_space_on_device);
    sink->record(named("lost"));
    const auto flushed = sink->flush();
    harness.executor.runUntilIdle();
    EXPECT_TRUE(flushed.isReady());
    // Fails if the future is still empty or holds an error; a flush completes with a value even
    // when its batch was dropped.
    EXPECT_FALSE(flushed.peek() == nullptr || !flushed.peek()->hasValue()) << "flush never fails";
    EXPECT_EQ(sink->droppedBatchCount(), 1u);
    ASSERT_TRUE(sink->lastWriteFailure().has_value());
    EXPECT_THAT(*sink->lastWriteFailure(), HasSubstr(kLogPath));

    // The sink needs no reset after a failure; it goes on with the next batch, and the count of
    // dropped batches stays at 1.
    harness.files->clearFailures();
    sink->record(named("kept"));
    harness.settle();
    EXPECT_THAT(namesIn(harness.files->files.at(kLogPath)), ElementsAre("kept"));
    EXPECT_EQ(sink->droppedBatchCount(), 1u);
}

// The test gives up its handle before the executor runs again, as at shutdown, and the flushed
// batch must still reach the file. The pending write therefore may not depend on that handle.
TEST(FileDiagnosticLogSinkTest, AWriteInFlightOutlivesTheSinkSafely) {
    LogSinkHarness harness;
    auto sink = harness.makeSink();
    sink->record(named("last"));
    sink->flush();
    sink.reset();
    harness.executor.runUntilIdle();
    EXPECT_THAT(namesIn(harness.files->files.at(kLogPath)), ElementsAre("last"));
}

TEST(FileDiagnosticLogSinkTest, RotatesRealFilesAtTheReleaseLimit) {
    testing::ScratchFolder folder;
    const std::string active = folder / "corvane-release.log";
    // The file is filled to exactly the limit of 1048576 bytes, which is enough to rotate: the
    // active file becomes ".1", the former ".1" becomes ".2", and the former ".2" is deleted.
    testing::writeText(active, std::string(1048576, 'x'));
    testing::writeText(active + ".1", "former first\n");
    testing::writeText(active + ".2", "former second\n");

    LogSinkHarness harness;
    auto services = harness.services();
    services.files = std::make_shared<PosixFileSystem>();
    auto sink = FileDiagnosticLogSink::create(active, 1048576, 2, services);
    sink->record(named("after.rotation"));
    sink->flush();
    harness.executor.runUntilIdle();

    EXPECT_EQ(sink->droppedBatchCount(), 0u);
    EXPECT_THAT(namesIn(testing::readText(active)), ElementsAre("after.rotation"));
    EXPECT_EQ(testing::readText(active + ".1"), std::string(1048576, 'x'));
    EXPECT_EQ(testing::readText(active + ".2"), "former first\n");
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        entries.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted before comparing. The
    // exact list also shows that no temporary rotation folder stays behind.
    std::sort(entries.begin(), entries.end());
    EXPECT_THAT(entries, ElementsAre("corvane-release.log", "corvane-release.log.1",
                                     "corvane-release.log.2"));
}

// Following the link would append to a file outside the logs folder or, when it dangles, create
// one there. Instead the write fails, the batch is dropped, and both the link and its target stay
// as they were.
TEST(FileDiagnosticLogSinkTest, ALinkAtTheLogPathIsNeverFollowedAndCostsOnlyTheBatch) {
    for (const bool pointsAtAFile : {true, false}) {
        SCOPED_TRACE(pointsAtAFile ? "link to a file" : "dangling link");
        testing::ScratchFolder folder;
        testing::ScratchFolder outside;
        const std::filesystem::path pointedTo = outside / "elsewhere.txt";
        if (pointsAtAFile) {
            testing::writeText(pointedTo, "theirs\n");
        }
        const std::string active = folder / "corvane-release.log";
        std::filesystem::create_symlink(pointedTo, active);

        LogSinkHarness harness;
        auto services = harness.services();
        services.files = std::make_shared<PosixFileSystem>();
        auto sink = FileDiagnosticLogSink::create(active, 1048576, 2, services);
        sink->record(named("planted"));
        sink->flush();
        harness.executor.runUntilIdle();

        EXPECT_EQ(sink->droppedBatchCount(), 1u);
        ASSERT_TRUE(sink->lastWriteFailure().has_value());
        // The message names the link itself, not its target.
        EXPECT_THAT(*sink->lastWriteFailure(), HasSubstr("not following the link at " + active));
        EXPECT_TRUE(std::filesystem::is_symlink(active));
        if (pointsAtAFile) {
            EXPECT_EQ(testing::readText(pointedTo), "theirs\n");
        } else {
            EXPECT_FALSE(std::filesystem::exists(pointedTo));
        }

        // Once the link is gone the next batch makes the log file as usual.
        std::filesystem::remove(active);
        sink->record(named("after"));
        sink->flush();
        harness.executor.runUntilIdle();
        // Still 1, so the second batch succeeded with the same sink and nothing had to be rebuilt.
        EXPECT_EQ(sink->droppedBatchCount(), 1u);
        EXPECT_THAT(namesIn(testing::readText(active)), ElementsAre("after"));
    }
}

}  // namespace
}  // namespace corvane
