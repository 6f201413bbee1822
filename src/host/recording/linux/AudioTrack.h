#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/recording/linux/AudioSource.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;

namespace corvane::host {

// One audio source's way into the movie: a bounded queue that the source's thread fills with
// stamped samples, and an AAC encoder that the encoding thread feeds from it.
//
// The samples are placed on the video's timeline: the first video frame is time zero, sound
// heard before it is dropped, and the track follows the sample count as long as the stamps agree
// with it within kDriftFrames. A larger disagreement (samples dropped from a full queue, a
// source that went quiet, a sound card clock that drifted) is mended with silence or by skipping
// samples, so the tracks never drift apart from the picture by more than that.
class AudioTrack {
  public:
    static constexpr int kSampleRate = AudioSource::kSampleRate;
    static constexpr int kChannels = AudioSource::kChannels;
    static constexpr std::int64_t kBitRate = 192'000;
    // Two seconds of sound may wait for the encoder; more is dropped.
    static constexpr std::size_t kQueueFrames = 2 * kSampleRate;
    static constexpr std::int64_t kDriftFrames = kSampleRate / 10;

    // Moves every packet `encoder` has ready into `stream`; false once writing has failed.
    using PacketWriter = std::function<bool(AVCodecContext& encoder, AVStream& stream)>;

    // Opens an AAC encoder and adds its track, named `title`, to `muxer` (before its header).
    static std::variant<std::unique_ptr<AudioTrack>, std::string> create(AVFormatContext& muxer,
                                                                         const char* title);
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    // Any thread: queues `frames` interleaved stereo frames whose first was heard at
    // `startMicros`. A full queue drops them and counts them; never waits for the encoder.
    void push(const float* samples, std::size_t frames, std::int64_t startMicros);
    std::int64_t droppedFrames() const;
    // Any thread: the source broke for good and pushes nothing more. Once what it pushed is
    // placed, the track goes on with silence as far as the pictures do.
    void sourceLost();

    // The encoding thread's. `drain` encodes the queued sound heard before `untilMicros` (the
    // picture written so far), relative to the first video frame's stamp `originMicros`; the
    // rest waits for later pictures; after sourceLost, silence follows the last of it up to
    // `untilMicros`. `finish` then encodes all that is queued up to `endMicros`,
    // drops what follows, fills with silence up to it and flushes the encoder: the tracks end
    // with the picture. After each frame sent to the encoder, `write` collects its packets; a
    // false from it stops quietly. The reason when the encoder fails.
    std::optional<std::string> drain(std::int64_t originMicros, std::int64_t untilMicros,
                                     const PacketWriter& write);
    std::optional<std::string> finish(std::int64_t originMicros, std::int64_t endMicros,
                                      const PacketWriter& write);
    // Frames placed on the timeline so far (sound and silence), encoded or waiting for a full
    // frame.
    std::int64_t placedFrames() const;

  private:
    struct Chunk {
        std::int64_t startMicros = 0;
        std::vector<float> samples;
    };

    AudioTrack(AVCodecContext* encoder, AVStream* stream, AVFrame* frame);

    // Each stops early, setting `stopped`, once `write` refuses.
    // Places the queued sound heard before `untilMicros`; `silentFromHere` tells whether the
    // source is lost and nothing of it waits any more.
    std::optional<std::string> placeQueued(std::int64_t originMicros, std::int64_t untilMicros,
                                           const PacketWriter& write, bool& stopped,
                                           bool& silentFromHere);
    std::optional<std::string> place(const Chunk& chunk, std::int64_t originMicros,
                                     const PacketWriter& write, bool& stopped);
    // Appends `frames` interleaved frames, or silence when `interleaved` is null, encoding every
    // full frame at once so that a long silence never piles up.
    std::optional<std::string> append(const float* interleaved, std::int64_t frames,
                                      const PacketWriter& write, bool& stopped);
    std::optional<std::string> sendFrame(const PacketWriter& write, bool& stopped);

    AVCodecContext* encoder_;
    AVStream* stream_;
    AVFrame* frame_;

    mutable std::mutex mutex_;
    std::deque<Chunk> queue_;
    std::size_t queuedFrames_ = 0;
    std::int64_t dropped_ = 0;
    bool lost_ = false;

    // The encoding thread's: planar samples not yet encoded, and where they sit on the timeline.
    std::vector<float> pending_[kChannels];
    std::int64_t encodedFrames_ = 0;
    std::int64_t endFrame_ = std::numeric_limits<std::int64_t>::max();
    bool placing_ = false;
};

}  // namespace corvane::host
