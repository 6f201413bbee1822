// The recording session over a synthetic screen and synthetic sound: real encoding and muxing
// into real files in a scratch folder, a fake capture clock that the screen moves on by 1/30 s a
// frame, and the UI thread's jobs run by a manual executor that the test turns until the session
// answers.

#include "host/recording/linux/MacOSRecordingSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/channel/ChannelArguments.h"
#include "support/ScratchFolder.h"
#include "toolkit/async/ManualExecutor.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

namespace corvane::host {
namespace {

using corvane::testing::ScratchFolder;
using namespace std::chrono_literals;

// Drives a recording session through whole takes and reads the finished movie back to check it.
// One atomic clock ties the parts together: the frame source moves it on, while the sound sources
// and the session read it, so sound comes due only as pictures are made. A test builds a session
// with makeSession, waits through start and stop for their answers, then looks at the outcome, the
// collected statuses, failures and warnings, the folder and what inspect finds in the file. Tests
// that compare lengths must wait for the clock to reach the last picture before they stop.
constexpr std::int64_t kFrameMicros = 33'333;

// Real time between two synthetic pictures. The fake clock moves a frame's time (33 ms) in it:
// a thread the machine keeps waiting for a few real milliseconds (the sound's, on a busy test
// machine) falls that many times further behind on the clock, and sound stamped on arrival lands
// late. At 5 ms a picture the clock runs under seven times faster than real time.
constexpr auto kPicturePause = 5ms;

// Noisy BGRX images of a fixed size, one every `kPicturePause`, `limit` of them, each moving
// the clock on by a frame's time; then none until the session stops.
class SyntheticFrameSource final : public FrameSource {
  public:
    // The clock is held by reference and belongs to the fixture, so it must outlive this source.
    // An `openError` is handed back by open() as it is; without one, open() succeeds.
    SyntheticFrameSource(int width, int height, int limit, std::optional<std::string> openError,
                         std::atomic<std::int64_t>& clock)
        : width_(width),
          height_(height),
          limit_(limit),
          openError_(std::move(openError)),
          clock_(clock) {}

    std::optional<std::string> open() override { return openError_; }
    // Returns no error both for a picture and for the end of the wait. The two differ in `pixels`:
    // cleared first, they stay empty when the limit is reached and stopping ends the wait.
    std::optional<std::string> next(CapturedFrame& frame,
                                    const std::atomic<bool>& stopping) override {
        frame.pixels.clear();
        if (produced_ >= limit_) {
            // Holds the caller here so that the clock stands still after the last picture. With a
            // limit of 0 the very first call lands here and no picture is ever made.
            while (!stopping) {
                std::this_thread::sleep_for(1ms);
            }
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPicturePause);
        ++produced_;
        // The clock moves before the picture is filled in and returned, so the first picture comes
        // back with the clock at 33,333 and not at 0.
        clock_ += kFrameMicros;
        frame.width = width_;
        frame.height = height_;
        // Four bytes a pixel and no padding: a width of 641 gives a stride of 2,564 bytes, and 479
        // rows make 1,228,156 bytes.
        frame.stride = width_ * 4;
        frame.pixelFormat = AV_PIX_FMT_BGR0;
        frame.pixels.resize(static_cast<std::size_t>(frame.stride) *
                            static_cast<std::size_t>(height_));
        // A 32-bit xorshift step for each byte, keeping the low eight bits. The state carries over
        // from picture to picture, so the noise does not start again with each one, and it must
        // never be zero, since zero would only yield zeros.
        for (auto& byte : frame.pixels) {
            seed_ ^= seed_ << 13;
            seed_ ^= seed_ >> 17;
            seed_ ^= seed_ << 5;
            byte = static_cast<std::uint8_t>(seed_);
        }
        return std::nullopt;
    }

  private:
    int width_;
    int height_;
    int limit_;
    std::optional<std::string> openError_;
    std::atomic<std::int64_t>& clock_;
    int produced_ = 0;
    std::uint32_t seed_ = 2463534242u;
};

// A steady tone heard for as long as the fake clock runs: from a thread of its own, it delivers
// whatever the clock says has passed since its last delivery. It can also fail to open, deliver
// `prerollFrames` heard before the first picture at once, and break after `failAfterFrames`.
class SyntheticAudioSource final : public AudioSource {
  public:
    // What one source does in a test. The defaults open cleanly, deliver nothing ahead of the
    // pictures and never break; `prerollFrames` and `failAfterFrames` count sample frames, one
    // sample per channel, not pictures.
    struct Script {
        std::optional<std::string> openError = {};
        std::size_t prerollFrames = 0;
        std::optional<std::int64_t> failAfterFrames = {};
    };

    SyntheticAudioSource(std::atomic<std::int64_t>& clock, Script script)
        : clock_(clock), script_(std::move(script)) {}
    // The thread uses this object's members, so it has to be joined before they go away.
    ~SyntheticAudioSource() override { close(); }

    // A scripted error returns before any thread exists, so no handler is ever called. Otherwise
    // the handlers move into the thread's own callable and live as long as it runs. Call it once
    // only: assigning over a thread that is still joinable would end the program, and `closing_`
    // is never set back.
    std::optional<std::string> open(Handlers handlers) override {
        if (script_.openError) {
            return script_.openError;
        }
        thread_ = std::thread([this, handlers = std::move(handlers)] { run(handlers); });
        return std::nullopt;
    }
    // Raises the flag first, then joins; the other way round the join would never return. No
    // handler runs once this has returned. It can be called again, or after a failed open, because
    // there is then nothing to join. It must not be called from a handler, which would have the
    // thread join itself.
    void close() override {
        closing_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

  private:
    // The body of the sound's thread. It turns clock time into sample frames, hands over what is
    // due at once, and looks for the scripted break or sleeps only when nothing is due.
    void run(const Handlers& handlers) {
        std::vector<float> tone;
        // The buffer is used again for the next delivery, so the pointer holds good only during
        // the call to `samples`. Each frame takes `kChannels` floats, all of the same value.
        auto deliver = [&](std::int64_t frames) {
            tone.assign(static_cast<std::size_t>(frames) * kChannels, 0.25f);
            handlers.samples(tone.data(), static_cast<std::size_t>(frames));
            delivered_ += frames;
        };
        if (script_.prerollFrames > 0) {
            deliver(static_cast<std::int64_t>(script_.prerollFrames));
            // The preroll does not count towards `failAfterFrames`.
            delivered_ = 0;
        }
        // Read after the preroll, so the sound that follows starts from the clock's present time,
        // not from zero.
        std::int64_t heardUntil = clock_.load();
        while (!closing_) {
            // At 48 kHz one picture's 33,333 µs come out as pieces of 480, 480, 480, 159 and 1
            // frames, 1,600 in all. The last microsecond is too short for a frame and stays for
            // the next round.
            const std::int64_t now = clock_.load();
            // In pieces of 10 ms at most, as a sound server hands them out.
            const std::int64_t frames =
                std::min<std::int64_t>((now - heardUntil) * kSampleRate / 1'000'000, 480);
            if (frames > 0) {
                deliver(frames);
                // Moves on by the length of the frames delivered, not up to `now`. Jumping to
                // `now` would lose whatever the limit of 480 cut off and every fraction of a
                // frame.
                heardUntil += frames * 1'000'000 / kSampleRate;
                continue;
            }
            // Reached only when no whole frame is due, so the count may have run past the limit by
            // then. The thread ends after reporting, but stays joinable until close().
            if (script_.failAfterFrames && delivered_ >= *script_.failAfterFrames) {
                handlers.failed("the device was unplugged");
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    std::atomic<std::int64_t>& clock_;
    Script script_;
    std::atomic<bool> closing_{false};
    // Touched only by the sound's thread, so it needs no atomic.
    std::int64_t delivered_ = 0;
    std::thread thread_;
};

// One audio stream as inspect() finds it. `endSeconds` comes from the packets, the rest from the
// stream's parameters and metadata.
struct TrackFacts {
    std::string codec;
    std::string title;
    double endSeconds = 0;  // when its last packet ends
    int sampleRate = 0;
    int channels = 0;
};

// What inspect() reads from a movie. `readable` stays false when the file does not open or no
// stream is found, and the other fields then keep their empty defaults.
struct MovieFacts {
    std::string codec;
    std::string pixelFormat;
    int width = 0;
    int height = 0;
    bool readable = false;
    double lastPictureSeconds = 0;  // when the last picture starts
    std::vector<TrackFacts> audio;
};

// Takes stream 0 for the video and every later stream for audio, so audio[0] is stream 1. The
// facts come from the stream headers first; then all packets are read, without decoding, to find
// where picture and sound end.
MovieFacts inspect(const std::filesystem::path& path) {
    MovieFacts facts;
    AVFormatContext* input = nullptr;
    // On failure libavformat frees the context itself, so there is nothing to close here.
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        return facts;
    }
    if (avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams >= 1) {
        const AVStream* stream = input->streams[0];
        const AVCodecParameters* video = stream->codecpar;
        facts.codec = avcodec_get_name(video->codec_id);
        const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(video->format));
        facts.pixelFormat = format != nullptr ? format : "";
        facts.width = video->width;
        facts.height = video->height;
        facts.readable = true;
        for (unsigned index = 1; index < input->nb_streams; ++index) {
            const AVStream* audio = input->streams[index];
            const AVDictionaryEntry* title =
                av_dict_get(audio->metadata, "handler_name", nullptr, 0);
            facts.audio.push_back({
                .codec = avcodec_get_name(audio->codecpar->codec_id),
                .title = title != nullptr ? title->value : "",
                .sampleRate = audio->codecpar->sample_rate,
                .channels = audio->codecpar->ch_layout.nb_channels,
            });
        }
        // The container's durations are no measure here: the synthetic screen makes the
        // encoder drop frames, and the reordered pictures then shorten the video's.
        AVPacket* packet = av_packet_alloc();
        // Packets arrive in stored order, and reordered pictures do not come in the order they are
        // shown. Taking the largest time, not the last one read, finds the true end.
        while (av_read_frame(input, packet) >= 0) {
            // Each stream counts in its own unit, so the times are turned into seconds before
            // picture and sound can be compared.
            const double timeBase = av_q2d(input->streams[packet->stream_index]->time_base);
            const double starts = static_cast<double>(packet->pts) * timeBase;
            if (packet->stream_index == 0) {
                facts.lastPictureSeconds = std::max(facts.lastPictureSeconds, starts);
            } else {
                auto& track = facts.audio[static_cast<std::size_t>(packet->stream_index - 1)];
                track.endSeconds = std::max(
                    track.endSeconds, starts + static_cast<double>(packet->duration) * timeBase);
            }
            // av_read_frame hands over a new reference each time; without this release every
            // packet's data would leak.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    return facts;
}

class MacOSRecordingSessionTest : public ::testing::Test {
  protected:
    // What a test can vary; only `outputPath` has to be given. The default source size is odd both
    // ways, so rounding down to even shows. A sound source left empty is not given to the session
    // at all.
    struct Options {
        std::string outputPath;
        int frames = 12;
        int sourceWidth = 641;
        int sourceHeight = 479;
        toolkit::Map extra = {};
        std::optional<std::string> openError = {};
        MovieOutputFile::WriteFunction write = {};
        std::optional<SyntheticAudioSource::Script> systemAudio = {};
        std::optional<SyntheticAudioSource::Script> microphone = {};
    };

    // Turns the options into the channel arguments a caller would send, reads them into a config
    // and wires the fakes in. The callbacks capture the fixture, and `write` may capture a test's
    // locals, so the session must go before both.
    std::shared_ptr<MacOSRecordingSession> makeSession(Options options) {
        toolkit::Map arguments{{"outputPath", options.outputPath},
                               {"target", toolkit::Map{{"displayId", "screen-0"}}}};
        // Added after the two basic arguments, so a test needs to name only what is special to it.
        for (const auto& [key, value] : options.extra) {
            arguments.set(key, value);
        }
        const toolkit::Value value(std::move(arguments));
        const auto read = MacOSRecordingStartConfig::from(ChannelArguments(value));
        MacOSRecordingSession::Dependencies dependencies;
        dependencies.executor = &executor;
        dependencies.source =
            std::make_unique<SyntheticFrameSource>(options.sourceWidth, options.sourceHeight,
                                                   options.frames, options.openError, clockMicros);
        if (options.systemAudio) {
            dependencies.systemAudio =
                std::make_unique<SyntheticAudioSource>(clockMicros, *options.systemAudio);
        }
        if (options.microphone) {
            dependencies.microphone =
                std::make_unique<SyntheticAudioSource>(clockMicros, *options.microphone);
        }
        dependencies.write = std::move(options.write);
        // The session's time is the fake clock, so elapsed time grows with the pictures made and
        // not with how long the test really runs.
        dependencies.monotonicMicros = [this] { return clockMicros.load(); };
        dependencies.wallMillis = [] { return std::int64_t{1'700'000'000'000}; };
        dependencies.warn = [this](const std::string& message) {
            // Warnings can come from a sound thread while the test is reading them, hence the
            // lock.
            const std::lock_guard lock(warningsMutex);
            warnings.push_back(message);
        };
        // Both handlers append without a lock. That relies on the session calling them from jobs
        // on the executor, which the test's own thread runs.
        RecordingHandlers handlers{
            .status = [this](const toolkit::Map& status) { statuses.push_back(status); },
            .failure =
                [this](const MacOSRecordingFailure& failure) { failures.push_back(failure); },
        };
        // std::get throws when the arguments were refused, so a bad set of options ends the test
        // here.
        return MacOSRecordingSession::create(std::get<MacOSRecordingStartConfig>(read),
                                             options.sourceWidth, options.sourceHeight,
                                             std::move(handlers), std::move(dependencies));
    }

    // Turns the UI thread's queue until `done` holds (20 s at most).
    template <typename Done>
    bool runUntil(Done done) {
        // The limit is real time, not the fake clock, which stands still after the last picture
        // and could never run out.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            // Jobs run first, then `done` is asked on the same thread, so it sees what those jobs
            // have just changed.
            executor.runUntilIdle();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Starts the session and turns the executor until the answer comes. An ASSERT cannot be used
    // in a function that returns a value, so a timeout is recorded by EXPECT and the result is
    // empty; callers check for that before they look inside.
    std::optional<RecordingOutcome> start(RecordingSession& session) {
        std::optional<RecordingOutcome> outcome;
        session.start([&outcome](RecordingOutcome result) { outcome = std::move(result); });
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); })) << "the start never ended";
        return outcome;
    }

    // The counterpart of start(), with the same empty result on a timeout. The answer may be a
    // status map or a failure.
    std::optional<RecordingOutcome> stop(RecordingSession& session) {
        std::optional<RecordingOutcome> outcome;
        session.stop([&outcome](RecordingOutcome result) { outcome = std::move(result); });
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); })) << "the stop never ended";
        return outcome;
    }

    // Gives the same placeholder for a missing outcome and for a success, so a comparison with an
    // expected message fails with readable text instead of throwing.
    static std::string failureMessage(const std::optional<RecordingOutcome>& outcome) {
        if (!outcome || !std::holds_alternative<MacOSRecordingFailure>(*outcome)) {
            return "(no failure)";
        }
        return std::get<MacOSRecordingFailure>(*outcome).message;
    }

    ScratchFolder scratch;
    toolkit::ManualExecutor executor;
    std::atomic<std::int64_t> clockMicros{0};
    std::vector<toolkit::Map> statuses;
    std::vector<MacOSRecordingFailure> failures;
    std::mutex warningsMutex;
    std::vector<std::string> warnings;  // from the sound's threads
};

TEST_F(MacOSRecordingSessionTest, RecordsAnEvenSizedH264MovieThatReplacesTheTargetWhenComplete) {
    const auto target = scratch / "take.mp4";
    corvane::testing::writeText(target, "an earlier movie");
    // The requested size is odd as well as the source's: 641 by 479 has to become 640 by 478,
    // because yuv420p shares one colour sample between two pixels each way.
    auto session =
        makeSession({.outputPath = target.string(), .extra = {{"width", 641}, {"height", 479}}});
    EXPECT_EQ(session->videoWidth(), 640);
    EXPECT_EQ(session->videoHeight(), 478);

    const auto started = start(*session);
    ASSERT_TRUE(started && std::holds_alternative<toolkit::Map>(*started));
    EXPECT_EQ(std::get<toolkit::Map>(*started).get("phase"), toolkit::Value("recording"));
    ASSERT_FALSE(statuses.empty());
    // The answer to start and the first status are the same map, so a listener to either one sees
    // the same beginning.
    EXPECT_EQ(statuses.front(), std::get<toolkit::Map>(*started));
    ASSERT_TRUE(runUntil([&] { return statuses.size() >= 2; })) << "no status while writing";
    // Read while the recording runs: the earlier movie has to stay whole until the stop puts the
    // new one in its place.
    EXPECT_EQ(corvane::testing::readText(target), "an earlier movie");

    const auto stopped = stop(*session);
    ASSERT_TRUE(stopped && std::holds_alternative<toolkit::Map>(*stopped))
        << failureMessage(stopped);
    const auto& status = std::get<toolkit::Map>(*stopped);
    EXPECT_EQ(status.get("phase"), toolkit::Value("completed"));
    EXPECT_EQ(status.get("outputPath"), toolkit::Value(target.string()));
    // The size is taken after the stop, so the reported count must include what finishing the file
    // wrote.
    EXPECT_EQ(status.get("bytesWritten"),
              toolkit::Value(static_cast<std::int64_t>(std::filesystem::file_size(target))));
    EXPECT_GT(*status.get("elapsedMs").asInt(), 0);

    const MovieFacts movie = inspect(target);
    EXPECT_TRUE(movie.readable);
    EXPECT_EQ(movie.codec, "h264");
    EXPECT_EQ(movie.pixelFormat, "yuv420p");
    EXPECT_EQ(movie.width, 640);
    EXPECT_EQ(movie.height, 478);
    // Only the movie itself may be left; a partial file beside it would show here.
    EXPECT_EQ(scratch.entries(), (std::set<std::string>{"take.mp4"}));
    EXPECT_TRUE(failures.empty());
}

TEST_F(MacOSRecordingSessionTest, TheContainerWordChoosesTheMuxerWhateverTheFileName) {
    const auto target = scratch / "take.mp4";
    // The word and the file name disagree on purpose, and the word is in capitals, so it has to be
    // matched whatever its case.
    auto session =
        makeSession({.outputPath = target.string(), .extra = {{"containerFormat", "MOV"}}});
    start(*session);
    ASSERT_TRUE(stop(*session).has_value());
    AVFormatContext* input = nullptr;
    ASSERT_EQ(avformat_open_input(&input, target.c_str(), nullptr, nullptr), 0);
    // The QuickTime brand, not an MPEG-4 one.
    const AVDictionaryEntry* brand = av_dict_get(input->metadata, "major_brand", nullptr, 0);
    ASSERT_NE(brand, nullptr);
    // A brand is four characters long, so the two spaces belong to it.
    EXPECT_STREQ(brand->value, "qt  ");
    avformat_close_input(&input);
}

TEST_F(MacOSRecordingSessionTest, NoFramesFailsAndLeavesNoFile) {
    const auto target = scratch / "empty.mp4";
    // The source waits from its first call, so the session opens well and fails only when it is
    // stopped with nothing to save.
    auto session = makeSession({.outputPath = target.string(), .frames = 0});
    start(*session);
    const auto stopped = stop(*session);
    EXPECT_EQ(failureMessage(stopped), "No screen frames were captured.");
    EXPECT_EQ(std::get<MacOSRecordingFailure>(*stopped).code, "saveFailed");
    EXPECT_TRUE(scratch.entries().empty());
}

TEST_F(MacOSRecordingSessionTest, ASecondStopIsRefusedAtOnceAndTheFirstCompletes) {
    auto session = makeSession({.outputPath = (scratch / "twice.mp4").string()});
    start(*session);
    std::optional<RecordingOutcome> first;
    std::optional<RecordingOutcome> second;
    session->stop([&first](RecordingOutcome outcome) { first = std::move(outcome); });
    session->stop([&second](RecordingOutcome outcome) { second = std::move(outcome); });
    // Looked at before the executor has turned again, so the refusal has to come from within the
    // call to stop. Had it been queued, `second` would still be empty.
    EXPECT_EQ(failureMessage(second), "Recording is already stopping.");
    ASSERT_TRUE(runUntil([&] { return first.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<toolkit::Map>(*first)) << failureMessage(first);
}

TEST_F(MacOSRecordingSessionTest, AWriteErrorStaysFailedAndLeavesTheTargetUntouched) {
    const auto target = scratch / "full.mp4";
    corvane::testing::writeText(target, "an earlier movie");
    // Atomic because the session may write from another thread than the one that reads the count.
    // It is declared before the session, whose write function refers to it.
    std::atomic<int> writes{0};
    // The third write finds the disk full; any later one would succeed.
    auto write = [&writes](int fd, const std::uint8_t* data, std::size_t size) -> long {
        if (++writes == 3) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    };
    // A thousand pictures take at least five seconds, so the source is still delivering when the
    // third write fails.
    auto session = makeSession({.outputPath = target.string(), .frames = 1000, .write = write});
    start(*session);
    ASSERT_TRUE(runUntil([&] { return !failures.empty(); })) << "the write error was not reported";
    EXPECT_EQ(failures.front().code, "saveFailed");
    EXPECT_EQ(failures.front().message,
              "Failed to write recording file: " +
                  std::error_code(ENOSPC, std::generic_category()).message());
    EXPECT_EQ(writes.load(), 3) << "written after the error";
    EXPECT_EQ(corvane::testing::readText(target), "an earlier movie");
    // The partial file has to be gone already, before anyone calls stop.
    EXPECT_EQ(scratch.entries(), (std::set<std::string>{"full.mp4"}));
    // A stop after that hears the same failure, never "completed".
    EXPECT_EQ(failureMessage(stop(*session)), failures.front().message);
}

TEST_F(MacOSRecordingSessionTest, AFailedStartKeepsAnExistingMovie) {
    // An empty error means that the part opens. In the first case only the screen fails; in the
    // second only the microphone does, with a screen and system sound that are able to open.
    struct Case {
        std::optional<std::string> screenError;
        std::optional<std::string> microphoneError;
        std::string message;
    };
    const Case cases[] = {
        {"no screen", std::nullopt, "Failed to start screen capture: no screen"},
        {std::nullopt, "Connection refused", "Failed to start audio capture: Connection refused"},
    };
    const auto target = scratch / "kept.mp4";
    corvane::testing::writeText(target, "an earlier movie");
    for (const Case& test : cases) {
        auto session = makeSession({
            .outputPath = target.string(),
            .openError = test.screenError,
            .systemAudio = SyntheticAudioSource::Script{},
            .microphone = SyntheticAudioSource::Script{.openError = test.microphoneError},
        });
        const auto started = start(*session);
        EXPECT_EQ(failureMessage(started), test.message);
        // Destroys the session before looking at the folder, so the checks cover what its cleanup
        // leaves behind too.
        session.reset();
        EXPECT_EQ(corvane::testing::readText(target), "an earlier movie");
        EXPECT_EQ(scratch.entries(), (std::set<std::string>{"kept.mp4"}));
    }
}

TEST_F(MacOSRecordingSessionTest, EachSoundSourceBecomesAnAacTrackLinedUpWithThePicture) {
    const auto target = scratch / "talk.mov";
    // Half a second of the system's sound was heard before the first picture: never written.
    auto session = makeSession({
        .outputPath = target.string(),
        .frames = 30,
        .extra = {{"containerFormat", "mov"}},
        .systemAudio = SyntheticAudioSource::Script{.prerollFrames = 24'000},
        .microphone = SyntheticAudioSource::Script{},
    });
    const auto started = start(*session);
    ASSERT_TRUE(started && std::holds_alternative<toolkit::Map>(*started))
        << failureMessage(started);
    // Waits for all 30 pictures, 999,990 µs on the clock. After that the clock stands still and no
    // new sound comes due, so picture and sound have a common end.
    ASSERT_TRUE(runUntil([&] { return clockMicros.load() >= 30 * kFrameMicros; }));
    const auto stopped = stop(*session);
    ASSERT_TRUE(stopped && std::holds_alternative<toolkit::Map>(*stopped))
        << failureMessage(stopped);

    const MovieFacts movie = inspect(target);
    ASSERT_TRUE(movie.readable);
    EXPECT_EQ(movie.codec, "h264");
    ASSERT_EQ(movie.audio.size(), 2u);
    const char* titles[] = {"System audio", "Microphone"};
    // If the first picture is at zero, the thirtieth starts at 0.967 s and ends at 1.0 s, where
    // each track should end too. The 0.05 s allowed is one and a half pictures, far less than the
    // half second of early sound. The tracks come in the order of `titles`, the system's sound
    // first.
    for (std::size_t index = 0; index < 2; ++index) {
        const TrackFacts& track = movie.audio[index];
        EXPECT_EQ(track.title, titles[index]);
        EXPECT_EQ(track.codec, "aac");
        EXPECT_EQ(track.sampleRate, 48'000);
        EXPECT_EQ(track.channels, 2);
        // The sound ends when the last picture does: a second of sound ahead of the pictures,
        // or sound after the last picture, would show here.
        EXPECT_NEAR(track.endSeconds, movie.lastPictureSeconds + kFrameMicros / 1e6, 0.05)
            << track.title;
    }
    // With no frames dropped, the matching ends cannot be hiding a gap where sound was thrown
    // away.
    EXPECT_EQ(session->droppedAudioFrames(), 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(MacOSRecordingSessionTest, SoundThatBreaksGoesOnWithSilenceAndKeepsTheMovie) {
    const auto target = scratch / "unplugged.mp4";
    // The microphone breaks after a tenth of a second; the system's sound goes on.
    auto session = makeSession({
        .outputPath = target.string(),
        .frames = 30,
        .systemAudio = SyntheticAudioSource::Script{},
        .microphone = SyntheticAudioSource::Script{.failAfterFrames = 4'800},
    });
    start(*session);
    ASSERT_TRUE(runUntil([&] { return clockMicros.load() >= 30 * kFrameMicros; }));
    const auto stopped = stop(*session);
    ASSERT_TRUE(stopped && std::holds_alternative<toolkit::Map>(*stopped))
        << failureMessage(stopped);
    // A lost microphone is a warning and not a failure, so nothing may have reached the failure
    // handler.
    EXPECT_TRUE(failures.empty());
    {
        const std::lock_guard lock(warningsMutex);
        // Exactly one warning, with the source's own words in the brackets.
        EXPECT_EQ(warnings, std::vector<std::string>{
                                "Microphone capture stopped (the device was unplugged); the "
                                "recording goes on with silence on its track."});
    }
    const MovieFacts movie = inspect(target);
    ASSERT_TRUE(movie.readable);
    ASSERT_EQ(movie.audio.size(), 2u);
    // The same measure for both tracks: silence has to carry the broken microphone's track from
    // about 0.1 s to the end of the picture.
    for (const TrackFacts& track : movie.audio) {
        EXPECT_NEAR(track.endSeconds, movie.lastPictureSeconds + kFrameMicros / 1e6, 0.05)
            << track.title;
    }
    EXPECT_EQ(scratch.entries(), (std::set<std::string>{"unplugged.mp4"}));
}

TEST_F(MacOSRecordingSessionTest, AFolderOrDeviceAtThePathIsRefusedAndLeftAlone) {
    // The folder is given contents, so replacing or emptying it could not go unnoticed.
    std::filesystem::create_directories(scratch / "folder.mp4" / "inside");
    for (const std::string& path : {(scratch / "folder.mp4").string(), std::string("/dev/null")}) {
        auto session = makeSession({.outputPath = path});
        const auto started = start(*session);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the prefix; the reason after it is left open.
        EXPECT_EQ(failureMessage(started).rfind("Failed to prepare recording output: ", 0), 0u)
            << path << ": " << failureMessage(started);
        EXPECT_EQ(std::get<MacOSRecordingFailure>(*started).code, "saveFailed");
    }
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "folder.mp4" / "inside"));
    EXPECT_EQ(scratch.entries(), (std::set<std::string>{"folder.mp4"}));
}

TEST_F(MacOSRecordingSessionTest, ProtocolLikePathsAreFiles) {
    const auto previous = std::filesystem::current_path();
    // The working folder belongs to the whole process. The paths are relative, since a leading
    // folder would hide the part that looks like a protocol, and they have to land in the scratch
    // folder.
    std::filesystem::current_path(scratch.path());
    for (const char* path : {"pipe:1", "tcp://127.0.0.1:9/x.mp4", "concat:a.mp4|b.mp4"}) {
        auto session = makeSession({.outputPath = path, .frames = 3});
        start(*session);
        const auto stopped = stop(*session);
        // EXPECT and not ASSERT inside the loop: an early return would leave the later tests in
        // the scratch folder.
        EXPECT_TRUE(stopped && std::holds_alternative<toolkit::Map>(*stopped))
            << path << ": " << failureMessage(stopped);
        // Opened by its full path, which starts with a slash, so libavformat takes it for a plain
        // file and not for a protocol. The second name also holds folders that nothing here
        // creates, so the recording has to make them.
        EXPECT_TRUE(inspect(scratch.path() / path).readable) << path;
    }
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace corvane::host
