/*
 * Turns screen images and sound into a movie file with two threads. start() prepares file, muxer,
 * encoder and tracks on the caller's thread, then launches an encoding thread that empties queue_
 * and a capture thread that opens the sources and fills it. The two meet through mutex_ and
 * changed_: capture ends by closing the queue, and the encoding thread concludes the movie once
 * the closed queue is empty. What the threads have to report goes back through the executor.
 */
#include "host/recording/linux/MacOSRecordingSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <variant>

#include "host/channel/HostReplies.h"
#include "host/recording/linux/FfmpegError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

namespace corvane::host {

namespace {

// How often, at most, a running recording reports its progress.
constexpr std::int64_t kStatusIntervalMicros = 1'000'000;
// The encoder's clock: the usual 90 kHz of video (microseconds make the QuickTime muxer warn).
constexpr AVRational kVideoClock{1, 90'000};
constexpr AVRational kMicroseconds{1, 1'000'000};

MacOSRecordingFailure saveFailed(std::string message) {
    return {"saveFailed", std::string(capability::kSupported), true, std::move(message)};
}

// A video side: as asked (or the display's), within what the encoder takes, and even, since
// 4:2:0 chroma halves both sides.
int videoSide(std::optional<std::int64_t> asked, int display) {
    // An odd 1367 becomes 1366, 20000 becomes 16384 and 1 becomes 2. The lower bound is even, so
    // the rounding cannot reach 0.
    const std::int64_t side =
        std::clamp<std::int64_t>(asked.value_or(display), 2, MacOSRecordingSession::kMaxVideoSide);
    return static_cast<int>(side - side % 2);
}

// Rounds down to an even number but not below 2: 607 gives 606, while 1 would give 0 and is raised
// to 2.
int even(int value) {
    return std::max(2, value - value % 2);
}

}  // namespace

// The constructor is private, which rules out std::make_shared. The session has to live in a
// shared_ptr because post() relies on weak_from_this().
std::shared_ptr<MacOSRecordingSession> MacOSRecordingSession::create(
    MacOSRecordingStartConfig config, int displayWidth, int displayHeight,
    RecordingHandlers handlers, Dependencies dependencies) {
    return std::shared_ptr<MacOSRecordingSession>(
        new MacOSRecordingSession(std::move(config), displayWidth, displayHeight,
                                  std::move(handlers), std::move(dependencies)));
}

// The sizes are read from config_, since the parameter has been moved from by then. That depends
// on config_ being declared before videoWidth_ and videoHeight_.
MacOSRecordingSession::MacOSRecordingSession(MacOSRecordingStartConfig config, int displayWidth,
                                             int displayHeight, RecordingHandlers handlers,
                                             Dependencies dependencies)
    : config_(std::move(config)),
      handlers_(std::move(handlers)),
      dependencies_(std::move(dependencies)),
      videoWidth_(videoSide(config_.width, displayWidth)),
      videoHeight_(videoSide(config_.height, displayHeight)) {}

MacOSRecordingSession::~MacOSRecordingSession() {
    // Both flags go up before the joins: stopCapture_ ends the capture loop, and abandon_ makes
    // the encoding thread skip the frames still queued. Capture is joined first because its exit
    // closes the queue the encoding thread waits on.
    stopCapture_ = true;
    abandon_ = true;
    if (captureThread_.joinable()) {
        captureThread_.join();
    }
    if (encodeThread_.joinable()) {
        encodeThread_.join();
    }
    // Freed only after the joins, since the encoding thread uses these until it ends. The calls
    // accept null, so a session that never started takes the same path. stream_ belongs to the
    // muxer and goes with it.
    sws_freeContext(scaler_);
    av_packet_free(&packet_);
    av_frame_free(&picture_);
    avcodec_free_context(&encoder_);
    avformat_free_context(muxer_);
}

void MacOSRecordingSession::warn(const std::string& message) const {
    if (dependencies_.warn) {
        dependencies_.warn(message);
    } else {
        std::fprintf(stderr, "corvane-board: %s\n", message.c_str());
    }
}

std::int64_t MacOSRecordingSession::monotonicMicros() const {
    if (dependencies_.monotonicMicros) {
        return dependencies_.monotonicMicros();
    }
    // A steady clock does not jump when the system time is set, which the rising frame stamps and
    // the match between sound and picture depend on.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t MacOSRecordingSession::wallMillis() const {
    if (dependencies_.wallMillis) {
        return dependencies_.wallMillis();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Hands a job to the executor without keeping the session alive. If the session is gone when the
// job's turn comes, the job is dropped together with any completion it holds; otherwise the locked
// pointer keeps the session until the job returns.
void MacOSRecordingSession::post(std::function<void(MacOSRecordingSession&)> job) {
    std::weak_ptr<MacOSRecordingSession> weak = weak_from_this();
    dependencies_.executor->post([weak, job = std::move(job)] {
        if (const auto self = weak.lock()) {
            job(*self);
        }
    });
}

toolkit::Map MacOSRecordingSession::status(std::string_view phase) const {
    const std::int64_t updated = updatedAtMs_.load();
    return {
        {"phase", phase},
        {"outputPath", config_.outputPath},
        {"startedAtEpochMs", startedAtMs_.load()},
        {"updatedAtEpochMs", updated != 0 ? updated : wallMillis()},
        {"elapsedMs", elapsedMs_.load()},
        {"bytesWritten", file_ ? file_->bytesWritten() : 0},
    };
}

// Builds what the encoding thread will use: the file, the muxer on top of it, the picture stream
// and the sound tracks, and last the header, which fixes the set of streams. Returns nothing on
// success, else the reason. FFmpeg objects made before a failure stay in their members for the
// destructor.
std::optional<std::string> MacOSRecordingSession::prepareOutput() {
    // The encoder's statistics are no news for the host's error output.
    av_log_set_level(AV_LOG_ERROR);
    auto created = MovieOutputFile::create(config_.outputPath, dependencies_.write);
    if (auto* problem = std::get_if<std::string>(&created)) {
        return std::move(*problem);
    }
    file_ = std::move(std::get<std::unique_ptr<MovieOutputFile>>(created));

    // The muxer follows the container word, never the file name.
    const AVOutputFormat* format =
        av_guess_format(config_.quickTimeMovie() ? "mov" : "mp4", nullptr, nullptr);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (format == nullptr || codec == nullptr) {
        return std::string(kRecordingUnavailable);
    }
    if (avformat_alloc_output_context2(&muxer_, format, nullptr, nullptr) < 0) {
        return std::string("the movie writer cannot be created");
    }
    // The muxer writes through the file object's I/O context, and the flag tells FFmpeg that the
    // context is the caller's to close.
    muxer_->pb = file_->io();
    muxer_->flags |= AVFMT_FLAG_CUSTOM_IO;

    encoder_ = avcodec_alloc_context3(codec);
    picture_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    stream_ = avformat_new_stream(muxer_, nullptr);
    if (encoder_ == nullptr || picture_ == nullptr || packet_ == nullptr || stream_ == nullptr) {
        return std::string("out of memory");
    }
    const int fps = static_cast<int>(config_.fps);
    encoder_->width = videoWidth_;
    encoder_->height = videoHeight_;
    encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder_->time_base = kVideoClock;
    encoder_->framerate = AVRational{fps, 1};
    // Counted in pictures: at 30 fps a key frame comes at the latest after 60 of them, nominally
    // two seconds.
    encoder_->gop_size = 2 * fps;
    encoder_->bit_rate = config_.videoBitsPerSecond();
    // Such a container keeps the encoder's parameter sets in its header instead of in the key
    // frames. The flag has to be set before the encoder is opened.
    if ((format->flags & AVFMT_GLOBALHEADER) != 0) {
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "profile", "high", 0);
    const int opened = avcodec_open2(encoder_, codec, &options);
    // avcodec_open2 leaves the options it did not recognise in the dictionary, so it is freed
    // whether or not the opening worked.
    av_dict_free(&options);
    if (opened < 0) {
        return "the H.264 encoder refused the video: " + ffmpegError(opened);
    }
    // Copied only now because the parameter sets exist once the encoder is open, and before the
    // header, which needs them.
    if (avcodec_parameters_from_context(stream_->codecpar, encoder_) < 0) {
        return std::string("the video track cannot be described");
    }
    stream_->time_base = encoder_->time_base;

    const std::pair<AudioSource*, const char*> audioSources[] = {
        {dependencies_.systemAudio.get(), "System audio"},
        {dependencies_.microphone.get(), "Microphone"},
    };
    // The order here is the order of the tracks in the movie. A track that cannot be made fails
    // the whole start.
    for (const auto& [source, title] : audioSources) {
        if (source == nullptr) {
            continue;
        }
        auto track = AudioTrack::create(*muxer_, title);
        if (auto* problem = std::get_if<std::string>(&track)) {
            return std::move(*problem);
        }
        audio_.push_back({source, std::move(std::get<std::unique_ptr<AudioTrack>>(track)), title});
    }

    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = videoWidth_;
    picture_->height = videoHeight_;
    if (av_frame_get_buffer(picture_, 0) < 0) {
        return std::string("out of memory");
    }
    // Black bars around an image whose aspect differs from the video's.
    std::memset(
        picture_->data[0], 16,
        static_cast<std::size_t>(picture_->linesize[0]) * static_cast<std::size_t>(videoHeight_));
    // Luma 16 with both chroma planes at 128 is black in limited-range YUV. Chroma has half the
    // rows, a whole number because videoHeight_ is even.
    for (int plane = 1; plane < 3; ++plane) {
        std::memset(picture_->data[plane], 128,
                    static_cast<std::size_t>(picture_->linesize[plane]) *
                        static_cast<std::size_t>(videoHeight_ / 2));
    }
    const int header = avformat_write_header(muxer_, nullptr);
    if (header < 0) {
        // The file's own error comes first, as it names the cause where FFmpeg may only have a
        // general code.
        return file_->error().value_or(ffmpegError(header));
    }
    return std::nullopt;
}

// Answers a failed preparation directly, before returning. The outcome of opening the sources
// comes later, through the executor.
void MacOSRecordingSession::start(Completion completion) {
    startedAtMs_ = wallMillis();
    updatedAtMs_ = startedAtMs_.load();
    if (const auto problem = prepareOutput()) {
        file_.reset();
        completion(saveFailed("Failed to prepare recording output: " + *problem));
        return;
    }
    // Both threads use a bare this, which holds because the destructor joins them before the
    // members go.
    encodeThread_ = std::thread([this] { encode(); });
    captureThread_ = std::thread([this, completion = std::move(completion)]() mutable {
        // Opened here and not in start(), so that connecting to the screen does not hold up the
        // caller. Sound is tried only once the screen is open.
        std::optional<std::string> problem = dependencies_.source->open();
        if (problem) {
            problem = "Failed to start screen capture: " + *problem;
        } else if (auto audioProblem = openAudio()) {
            problem = "Failed to start audio capture: " + *audioProblem;
        }
        if (problem) {
            {
                const std::lock_guard lock(mutex_);
                // Set together with the closed queue under one lock: the encoding thread wakes,
                // finds nothing to encode, and conclude() discards the file without reporting the
                // failure a second time.
                startFailed_ = true;
                queueClosed_ = true;
            }
            changed_.notify_all();
            post([completion = std::move(completion), message = *problem](MacOSRecordingSession&) {
                completion(MacOSRecordingFailure{"temporarilyUnavailable",
                                                 std::string(capability::kTemporarilyUnavailable),
                                                 true, message});
            });
            return;
        }
        // Posted before capture() begins, so the start is announced ahead of the first periodic
        // status.
        post([completion = std::move(completion)](MacOSRecordingSession& self) {
            const toolkit::Map live = self.status("recording");
            self.handlers_.status(live);
            completion(live);
        });
        capture();
    });
}

// Opens the sources in track order. If one refuses, closeAudio() closes them all, including those
// not opened yet, so close() has to cope with that.
std::optional<std::string> MacOSRecordingSession::openAudio() {
    for (Audio& audio : audio_) {
        // The callbacks keep the track's own address. It is held by a unique_ptr, so it stays put
        // even if the elements of audio_ were moved.
        AudioTrack* track = audio.track.get();
        auto problem = audio.source->open({
            .samples =
                [this, track](const float* samples, std::size_t frames) {
                    // Stamped with the picture's clock: when the first of them was heard.
                    const auto heardMicros =
                        static_cast<std::int64_t>(frames) * 1'000'000 / AudioSource::kSampleRate;
                    // A block is delivered after its last sample, so its length is taken off the
                    // clock: 20 ms of sound arriving at 5,000,000 is stamped 4,980,000.
                    track->push(samples, frames, monotonicMicros() - heardMicros);
                },
            // What was recorded stays: a sound server that goes away costs that track its sound
            // from then on, never the movie.
            .failed =
                [this, track, title = audio.title](const std::string& reason) {
                    track->sourceLost();
                    warn(std::string(title) + " capture stopped (" + reason +
                         "); the recording goes on with silence on its track.");
                },
        });
        if (problem) {
            closeAudio();
            return problem;
        }
    }
    return std::nullopt;
}

void MacOSRecordingSession::closeAudio() {
    for (Audio& audio : audio_) {
        audio.source->close();
    }
}

std::int64_t MacOSRecordingSession::droppedAudioFrames() const {
    std::int64_t dropped = 0;
    for (const Audio& audio : audio_) {
        dropped += audio.track->droppedFrames();
    }
    return dropped;
}

// Runs until stopCapture_ is set or the source breaks. Both ways out lead through closing the
// sound and then the queue, without which the encoding thread would wait forever.
void MacOSRecordingSession::capture() {
    QueuedFrame item;
    while (!stopCapture_) {
        {
            const std::lock_guard lock(mutex_);
            if (!spareBuffers_.empty()) {
                // A spare buffer still holds the bytes of an older image. The source must empty it
                // when it returns without a frame, or the old bytes would pass the test below as a
                // new picture.
                item.frame.pixels = std::move(spareBuffers_.back());
                spareBuffers_.pop_back();
            }
        }
        if (auto problem = dependencies_.source->next(item.frame, stopCapture_)) {
            // Frames queued before the break are still encoded, but conclude() then reports the
            // error and discards the movie.
            const std::lock_guard lock(mutex_);
            captureError_ = std::move(problem);
            break;
        }
        if (item.frame.pixels.empty()) {
            continue;
        }
        // Stamped before queueing, so time spent waiting for the encoder does not shift the
        // picture.
        item.capturedAtMicros = monotonicMicros();
        {
            const std::lock_guard lock(mutex_);
            // A full queue costs the newest image, not an older one. Later stamps are unaffected,
            // so the picture before the gap simply shows longer.
            if (queue_.size() >= kQueueDepth) {
                ++dropped_;
                continue;
            }
            queue_.push_back(std::move(item));
        }
        changed_.notify_all();
        item = QueuedFrame{};
    }
    // Every sound heard is queued before the encoder hears that the capture is over.
    closeAudio();
    {
        const std::lock_guard lock(mutex_);
        queueClosed_ = true;
    }
    changed_.notify_all();
}

// Gives the previous item's buffer back for reuse, then blocks for the next frame. False means
// closed and empty, so frames queued before the close are still delivered.
bool MacOSRecordingSession::nextQueued(QueuedFrame& item) {
    std::unique_lock lock(mutex_);
    if (!item.frame.pixels.empty()) {
        spareBuffers_.push_back(std::move(item.frame.pixels));
        item.frame.pixels.clear();
    }
    changed_.wait(lock, [this] { return !queue_.empty() || queueClosed_; });
    if (queue_.empty()) {
        return false;
    }
    item = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void MacOSRecordingSession::encode() {
    QueuedFrame item;
    while (nextQueued(item)) {
        // After an error or an abandon the loop keeps taking frames without encoding them, so that
        // it still reaches the closed queue and conclude() runs.
        if (!abandon_ && !writeError_) {
            encodeFrame(item);
            encodeAudio();
        }
    }
    conclude();
}

// Keeps the first error only, since later ones tend to follow from it, and prefers the file's own
// account to the caller's text. Ending the capture closes the queue, which in turn ends the
// encoding loop.
void MacOSRecordingSession::stopWriting(const std::string& error) {
    if (!writeError_) {
        writeError_ = file_->error().value_or(error);
    }
    stopCapture_ = true;
}

// Converts one image into picture_, encodes it and writes the packets that are ready. An
// incomplete image, or one not later than the last, is skipped without an error. The counters move
// only after the writing succeeded.
void MacOSRecordingSession::encodeFrame(const QueuedFrame& item) {
    const CapturedFrame& frame = item.frame;
    // The scaler reads stride times height bytes, so a shorter buffer would be read past its end.
    if (frame.width < 1 || frame.height < 1 || frame.stride < 1 ||
        frame.pixels.size() <
            static_cast<std::size_t>(frame.stride) * static_cast<std::size_t>(frame.height)) {
        return;
    }
    // The first usable image sets time zero for the picture and for the sound tracks alike.
    if (!firstCaptureMicros_) {
        firstCaptureMicros_ = item.capturedAtMicros;
    }
    // The first picture gets 0, which passes the test against the initial -1. One captured 33,333
    // microseconds later gets 3000.
    const std::int64_t pts =
        av_rescale_q(item.capturedAtMicros - *firstCaptureMicros_, kMicroseconds, kVideoClock);
    if (pts <= lastPts_) {
        return;  // the encoder needs rising stamps
    }

    // Scale to fit: the largest even size with the image's aspect, centred.
    const double scale = std::min(static_cast<double>(videoWidth_) / frame.width,
                                  static_cast<double>(videoHeight_) / frame.height);
    // A 2560x1024 image in a 1280x720 video has the scale min(0.5, 0.703) = 0.5 and becomes
    // 1280x512. even() keeps a very thin image from shrinking to nothing.
    const int fitWidth = std::min(videoWidth_, even(static_cast<int>(frame.width * scale)));
    const int fitHeight = std::min(videoHeight_, even(static_cast<int>(frame.height * scale)));
    // Reuses the scaler while sizes and format stay the same and replaces it when the screen image
    // changes.
    scaler_ = sws_getCachedContext(
        scaler_, frame.width, frame.height, static_cast<AVPixelFormat>(frame.pixelFormat), fitWidth,
        fitHeight, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // The encoder may still refer to the last picture's buffer. In that case picture_ gets a new
    // one with the old content copied, black bars included.
    if (scaler_ == nullptr || av_frame_make_writable(picture_) < 0) {
        stopWriting("the screen image cannot be converted");
        return;
    }
    // Clearing the lowest bit keeps the offsets even, so that their halves fall on whole chroma
    // samples: for 512 rows in 720, y is 104 and the chroma planes start at row 52.
    const int x = ((videoWidth_ - fitWidth) / 2) & ~1;
    const int y = ((videoHeight_ - fitHeight) / 2) & ~1;
    std::uint8_t* planes[3] = {
        picture_->data[0] + y * picture_->linesize[0] + x,
        picture_->data[1] + (y / 2) * picture_->linesize[1] + x / 2,
        picture_->data[2] + (y / 2) * picture_->linesize[2] + x / 2,
    };
    const std::uint8_t* source[1] = {frame.pixels.data()};
    const int sourceStride[1] = {frame.stride};
    sws_scale(scaler_, source, sourceStride, 0, frame.height, planes, picture_->linesize);
    picture_->pts = pts;
    // writePackets() empties the encoder after each picture, so there is room for the next one; a
    // refusal here counts as a failure.
    if (const int sent = avcodec_send_frame(encoder_, picture_); sent < 0) {
        stopWriting("the H.264 encoder failed: " + ffmpegError(sent));
        return;
    }
    if (!writePackets(*encoder_, *stream_, "H.264")) {
        return;
    }
    // Moved only for a picture that was written, because the sound is cut to lastCaptureMicros_
    // plus one picture's time.
    lastPts_ = pts;
    lastCaptureMicros_ = item.capturedAtMicros;
    ++frameCount_;
    raiseElapsed((item.capturedAtMicros - *firstCaptureMicros_) / 1000);
    updatedAtMs_ = wallMillis();
    emitPeriodicStatus(item.capturedAtMicros);
}

// At 30 fps this is 33,333. The lower bound of 1 prevents a division by zero.
std::int64_t MacOSRecordingSession::frameMicros() const {
    return 1'000'000 / std::max<std::int64_t>(config_.fps, 1);
}

// An atomic maximum: a failed exchange reloads current and the comparison is made again. Picture
// and sound both report here, and the smaller of the two cannot turn the time back.
void MacOSRecordingSession::raiseElapsed(std::int64_t millis) {
    std::int64_t current = elapsedMs_.load();
    while (millis > current && !elapsedMs_.compare_exchange_weak(current, millis)) {
    }
}

// Lets the tracks send their packets through writePackets(), so sound shares the picture's muxer,
// packet and error handling.
AudioTrack::PacketWriter MacOSRecordingSession::audioWriter() {
    return [this](AVCodecContext& encoder, AVStream& stream) {
        return writePackets(encoder, stream, "AAC");
    };
}

void MacOSRecordingSession::encodeAudio() {
    if (!firstCaptureMicros_) {
        return;  // sound before the first picture is never written
    }
    // The limit is the end of the last written picture's display time, so the sound is not asked
    // to run ahead of the picture.
    const std::int64_t untilMicros = lastCaptureMicros_ + frameMicros();
    const AudioTrack::PacketWriter write = audioWriter();
    for (Audio& audio : audio_) {
        if (auto problem = audio.track->drain(*firstCaptureMicros_, untilMicros, write)) {
            stopWriting(*problem);
        }
        // A write that failed inside drain() has set writeError_ by itself, so it is tested even
        // when drain() gave no reason.
        if (writeError_) {
            return;
        }
        raiseElapsed(audio.track->placedFrames() * 1000 / AudioTrack::kSampleRate);
    }
}

// Moves the packets the encoder has ready into the muxer. Wanting more input and being fully
// flushed are both normal ends and give true. False means that stopWriting() has already recorded
// the error.
bool MacOSRecordingSession::writePackets(AVCodecContext& encoder, AVStream& stream,
                                         std::string_view encoderName) {
    while (true) {
        const int received = avcodec_receive_packet(&encoder, packet_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            stopWriting("the " + std::string(encoderName) +
                        " encoder failed: " + ffmpegError(received));
            return false;
        }
        // A picture shows until the next one; the last one's time would otherwise be guessed
        // short, and the movie would end before its sound.
        if (packet_->duration == 0 && encoder.framerate.num > 0) {
            // At 30 fps one picture lasts 3000 ticks of the 90 kHz clock.
            packet_->duration = av_rescale_q(1, av_inv_q(encoder.framerate), encoder.time_base);
        }
        // The muxer may have chosen another time base for the stream when it wrote the header, so
        // the stamps are converted even though prepareOutput() proposed the encoder's own.
        av_packet_rescale_ts(packet_, encoder.time_base, stream.time_base);
        packet_->stream_index = stream.index;
        const int written = av_interleaved_write_frame(muxer_, packet_);
        av_packet_unref(packet_);
        // The file can hold an error although the muxer reported success, so both are asked.
        if (written < 0 || file_->error()) {
            stopWriting(ffmpegError(written));
            return false;
        }
    }
}

// The first picture reports at once, later ones when a second has passed between capture stamps,
// however long the encoding took.
void MacOSRecordingSession::emitPeriodicStatus(std::int64_t nowMicros) {
    if (finishing_ || (statusSent_ && nowMicros - lastStatusMicros_ < kStatusIntervalMicros)) {
        return;
    }
    statusSent_ = true;
    lastStatusMicros_ = nowMicros;
    post([](MacOSRecordingSession& self) {
        // Tested again because a stop may arrive between the posting and the run, and "recording"
        // would then come too late.
        if (!self.finishing_) {
            self.handlers_.status(self.status("recording"));
        }
    });
}

// Ends the movie in a fixed order: the null frame makes the encoder release the pictures it held
// back, then the tracks end, the trailer is written and the file is committed. conclude() calls
// this only after at least one written picture, so firstCaptureMicros_ is set.
std::optional<std::string> MacOSRecordingSession::finishMovie() {
    if (const int sent = avcodec_send_frame(encoder_, nullptr); sent < 0) {
        return "the H.264 encoder failed: " + ffmpegError(sent);
    }
    if (!writePackets(*encoder_, *stream_, "H.264")) {
        return writeError_;
    }
    // The sound ends with the last picture's display time.
    const std::int64_t endMicros = lastCaptureMicros_ + frameMicros();
    const AudioTrack::PacketWriter write = audioWriter();
    for (Audio& audio : audio_) {
        if (auto problem = audio.track->finish(*firstCaptureMicros_, endMicros, write)) {
            return problem;
        }
        if (writeError_) {
            return writeError_;
        }
    }
    // The trailer carries the index that players need, so a failure here fails the recording even
    // though the pictures are written.
    if (const int trailer = av_write_trailer(muxer_); trailer < 0) {
        return file_->error().value_or(ffmpegError(trailer));
    }
    return file_->commit();
}

// Runs once, as the last act of the encoding thread, and settles the outcome. The first cause that
// applies wins, and the movie is finished only when none does.
void MacOSRecordingSession::conclude() {
    bool startFailed = false;
    std::optional<std::string> captureError;
    {
        const std::lock_guard lock(mutex_);
        startFailed = startFailed_;
        captureError = captureError_;
    }
    std::optional<MacOSRecordingFailure> failure;
    if (startFailed) {
        file_->discard();  // the start's completion told the failure
    } else if (writeError_) {
        failure = saveFailed("Failed to write recording file: " + *writeError_);
    } else if (captureError) {
        failure = saveFailed("Screen capture stopped with error: " + *captureError);
    } else if (frameCount_ <= 0) {
        failure = saveFailed("No screen frames were captured.");
    } else if (const auto problem = finishMovie()) {
        failure = saveFailed("Failed to finish recording file: " + *problem);
    }
    if (failure) {
        file_->discard();
    }
    Completion completion;
    {
        const std::lock_guard lock(mutex_);
        // Set under the same lock that takes stopCompletion_. A stop() therefore either left its
        // completion in time to be taken here, or sees concluded_ and answers from
        // concludedFailure_.
        concluded_ = true;
        concludedFailure_ = failure;
        completion = std::move(stopCompletion_);
    }
    changed_.notify_all();
    if (startFailed) {
        return;
    }
    // A stop hears how the movie ended; without one, only a failure is news.
    if (completion) {
        post([completion = std::move(completion), failure](MacOSRecordingSession& self) {
            if (failure) {
                completion(*failure);
            } else {
                completion(self.status("completed"));
            }
        });
    } else if (failure && !finishing_) {
        // Reached only while nothing is finishing: an exit has nobody to tell, and a stop()
        // arriving just now answers with the stored failure itself.
        post([failure](MacOSRecordingSession& self) { self.handlers_.failure(*failure); });
    }
}

// The exchange lets only the first caller stop the recording; a later one is refused directly. The
// first usually gets its answer from conclude(), after the queued frames are encoded and the file
// is finished.
void MacOSRecordingSession::stop(Completion completion) {
    if (finishing_.exchange(true)) {
        completion(MacOSRecordingFailure{"temporarilyUnavailable",
                                         std::string(capability::kTemporarilyUnavailable), true,
                                         "Recording is already stopping."});
        return;
    }
    std::optional<MacOSRecordingFailure> ended;
    {
        const std::lock_guard lock(mutex_);
        if (!concluded_ && encodeThread_.joinable()) {
            stopCompletion_ = std::move(completion);
        } else {
            // The fallback text serves a session whose encoding thread never started, or whose
            // sources failed to open, since conclude() stores no failure for that.
            ended = concludedFailure_.value_or(saveFailed("Recording writer was not initialized."));
        }
    }
    // Raised only after the completion is stored. The other way round, the movie could conclude
    // first and a good recording would be answered as a failure.
    stopCapture_ = true;
    changed_.notify_all();
    if (ended) {
        // Already over (or never started): answer with how it ended.
        post([completion = std::move(completion), failure = *ended](MacOSRecordingSession&) {
            completion(failure);
        });
    }
}

void MacOSRecordingSession::finishBeforeExit(std::chrono::milliseconds bound) {
    finishing_ = true;
    stopCapture_ = true;
    changed_.notify_all();
    std::unique_lock lock(mutex_);
    // Without an encoding thread nothing would set concluded_, and the wait would use up the whole
    // bound.
    if (!encodeThread_.joinable()) {
        return;
    }
    if (!changed_.wait_for(lock, bound, [this] { return concluded_; })) {
        // Time is up: the encoding thread skips the frames still queued and concludes with what it
        // has written so far.
        abandon_ = true;
    }
}

}  // namespace corvane::host
