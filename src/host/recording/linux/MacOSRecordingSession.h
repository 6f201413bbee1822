#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/recording/MacOSRecordingStartConfig.h"
#include "host/recording/RecordingSession.h"
#include "host/recording/linux/AudioSource.h"
#include "host/recording/linux/AudioTrack.h"
#include "host/recording/linux/FrameSource.h"
#include "host/recording/linux/MovieOutputFile.h"
#include "toolkit/async/Executor.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace corvane::host {

// Records one display into one H.264 movie, with one AAC track per audio source. A capture
// thread takes the source's images, stamps them with the monotonic clock and queues them (at
// most kQueueDepth: a slow encoder costs dropped frames, never a stalled capture); an encoding
// thread scales each one to fit the video size with its aspect kept, encodes and writes it, then
// encodes the sound queued meanwhile. Sound is stamped with the same clock when it arrives, so
// the tracks line up with the picture. Nothing here blocks the UI thread except
// finishBeforeExit, which is bounded.
class MacOSRecordingSession final : public RecordingSession,
                                    public std::enable_shared_from_this<MacOSRecordingSession> {
  public:
    static constexpr std::size_t kQueueDepth = 5;
    // libx264 takes no larger picture.
    static constexpr std::int64_t kMaxVideoSide = 16384;

    struct Dependencies {
        toolkit::Executor* executor = nullptr;  // the UI thread's
        std::unique_ptr<FrameSource> source;
        // Each present source becomes a track: the system's sound first, then the microphone.
        std::unique_ptr<AudioSource> systemAudio;
        std::unique_ptr<AudioSource> microphone;
        MovieOutputFile::WriteFunction write;           // empty: write(2)
        std::function<std::int64_t()> monotonicMicros;  // empty: the steady clock
        std::function<std::int64_t()> wallMillis;       // empty: the system clock
        // Where warnings go, from any thread; empty: the host's error output.
        std::function<void(const std::string& message)> warn;
    };

    // `displayWidth` and `displayHeight`: the video size when the configuration gives none.
    static std::shared_ptr<MacOSRecordingSession> create(MacOSRecordingStartConfig config,
                                                         int displayWidth, int displayHeight,
                                                         RecordingHandlers handlers,
                                                         Dependencies dependencies);
    ~MacOSRecordingSession() override;
    MacOSRecordingSession(const MacOSRecordingSession&) = delete;
    MacOSRecordingSession& operator=(const MacOSRecordingSession&) = delete;

    void start(Completion completion) override;
    void stop(Completion completion) override;
    void finishBeforeExit(std::chrono::milliseconds bound) override;
    toolkit::Map status(std::string_view phase) const override;
    bool finishing() const override { return finishing_; }

    int videoWidth() const { return videoWidth_; }
    int videoHeight() const { return videoHeight_; }
    std::int64_t droppedFrames() const { return dropped_; }
    // Sound frames dropped from full queues, all tracks together.
    std::int64_t droppedAudioFrames() const;

  private:
    struct QueuedFrame {
        CapturedFrame frame;
        std::int64_t capturedAtMicros = 0;
    };

    MacOSRecordingSession(MacOSRecordingStartConfig config, int displayWidth, int displayHeight,
                          RecordingHandlers handlers, Dependencies dependencies);

    struct Audio {
        AudioSource* source = nullptr;
        std::unique_ptr<AudioTrack> track;
        const char* title = "";
    };

    std::optional<std::string> prepareOutput();
    std::optional<std::string> openAudio();
    void closeAudio();
    void capture();
    void encode();
    bool nextQueued(QueuedFrame& item);
    void encodeFrame(const QueuedFrame& item);
    bool writePackets(AVCodecContext& encoder, AVStream& stream, std::string_view encoderName);
    void encodeAudio();
    AudioTrack::PacketWriter audioWriter();
    void raiseElapsed(std::int64_t millis);
    // How long one picture shows.
    std::int64_t frameMicros() const;
    void conclude();
    std::optional<std::string> finishMovie();
    void stopWriting(const std::string& error);
    void emitPeriodicStatus(std::int64_t nowMicros);
    void post(std::function<void(MacOSRecordingSession&)> job);
    void warn(const std::string& message) const;
    std::int64_t monotonicMicros() const;
    std::int64_t wallMillis() const;

    const MacOSRecordingStartConfig config_;
    const RecordingHandlers handlers_;
    Dependencies dependencies_;
    int videoWidth_;
    int videoHeight_;

    // Set on the UI thread.
    std::atomic<bool> finishing_{false};
    std::atomic<std::int64_t> startedAtMs_{0};
    Completion stopCompletion_;  // under mutex_

    // Shared with the threads.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QueuedFrame> queue_;
    std::vector<std::vector<std::uint8_t>> spareBuffers_;
    bool queueClosed_ = false;
    bool concluded_ = false;
    std::optional<MacOSRecordingFailure> concludedFailure_;
    std::optional<std::string> captureError_;
    bool startFailed_ = false;
    std::atomic<bool> stopCapture_{false};
    std::atomic<bool> abandon_{false};
    std::atomic<std::int64_t> updatedAtMs_{0};
    std::atomic<std::int64_t> elapsedMs_{0};
    std::atomic<std::int64_t> dropped_{0};

    // Made before the threads start: the capture thread opens and closes the sources, their
    // threads fill the tracks' queues, the encoding thread encodes.
    std::vector<Audio> audio_;

    // The encoding thread's.
    std::unique_ptr<MovieOutputFile> file_;
    AVFormatContext* muxer_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    std::optional<std::string> writeError_;
    std::optional<std::int64_t> firstCaptureMicros_;
    std::int64_t lastCaptureMicros_ = 0;
    std::int64_t lastPts_ = -1;
    std::int64_t frameCount_ = 0;
    std::int64_t lastStatusMicros_ = 0;
    bool statusSent_ = false;

    std::thread captureThread_;
    std::thread encodeThread_;
};

}  // namespace corvane::host
