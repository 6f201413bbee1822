/*
 * Turns stamped stereo sound into AAC packets that line up with the pictures. The source's thread
 * only touches the queue, its counters and the lost flag, all under the mutex. The encoding thread
 * calls drain repeatedly and finish once at the end; both take chunks out through placeQueued,
 * align them in place, gather them into encoder frames in append and hand them over in sendFrame.
 * The position on the timeline belongs to the encoding thread alone and so needs no lock.
 */
#include "host/recording/linux/AudioTrack.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/recording/linux/FfmpegError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

namespace corvane::host {

namespace {

// Where a stamp falls on the track, in frames from the first video frame (negative before it).
std::int64_t framesSince(std::int64_t originMicros, std::int64_t micros) {
    // Multiplying by 48 before dividing by 1000 keeps fractions of a millisecond: 1,500
    // microseconds give 72 frames, not 48.
    return (micros - originMicros) * (AudioTrack::kSampleRate / 1000) / 1000;
}

}  // namespace

std::variant<std::unique_ptr<AudioTrack>, std::string> AudioTrack::create(AVFormatContext& muxer,
                                                                          const char* title) {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (codec == nullptr) {
        return std::string("FFmpeg has no AAC encoder");
    }
    // The track owns the encoder and frame from here on, so each early return below frees them.
    // Either may still be null, which the destructor's FFmpeg calls accept.
    std::unique_ptr<AudioTrack> track(
        new AudioTrack(avcodec_alloc_context3(codec), nullptr, av_frame_alloc()));
    AVCodecContext* encoder = track->encoder_;
    AVFrame* frame = track->frame_;
    if (encoder == nullptr || frame == nullptr) {
        return std::string("out of memory");
    }
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = kSampleRate;
    av_channel_layout_default(&encoder->ch_layout, kChannels);
    encoder->bit_rate = kBitRate;
    encoder->time_base = AVRational{1, kSampleRate};
    // Such containers keep the codec's setup data in their header, not in the packets. The flag
    // must be set before the encoder is opened, because that is when the data is produced.
    if ((muxer.oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (const int opened = avcodec_open2(encoder, codec, nullptr); opened < 0) {
        return "the AAC encoder refused the sound: " + ffmpegError(opened);
    }
    track->stream_ = avformat_new_stream(&muxer, nullptr);
    if (track->stream_ == nullptr ||
        avcodec_parameters_from_context(track->stream_->codecpar, encoder) < 0) {
        return std::string("the audio track cannot be described");
    }
    track->stream_->time_base = encoder->time_base;
    av_dict_set(&track->stream_->metadata, "handler_name", title, 0);

    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = kSampleRate;
    // The encoder sets its frame size while opening, so the buffers can only be sized after that.
    frame->nb_samples = encoder->frame_size;
    if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 ||
        av_frame_get_buffer(frame, 0) < 0) {
        return std::string("out of memory");
    }
    for (auto& channel : track->pending_) {
        channel.reserve(static_cast<std::size_t>(encoder->frame_size));
    }
    return track;
}

AudioTrack::AudioTrack(AVCodecContext* encoder, AVStream* stream, AVFrame* frame)
    : encoder_(encoder), stream_(stream), frame_(frame) {}

// The stream is not freed here: it belongs to the muxer it was added to.
AudioTrack::~AudioTrack() {
    av_frame_free(&frame_);
    avcodec_free_context(&encoder_);
}

void AudioTrack::push(const float* samples, std::size_t frames, std::int64_t startMicros) {
    if (frames == 0) {
        return;
    }
    const std::lock_guard lock(mutex_);
    // A chunk is queued whole or dropped whole: with 95,800 frames waiting, another 480 would make
    // 96,280, above the 96,000 limit, and all 480 go.
    if (queuedFrames_ + frames > kQueueFrames) {
        dropped_ += static_cast<std::int64_t>(frames);
        return;
    }
    queue_.push_back({startMicros, std::vector<float>(samples, samples + frames * kChannels)});
    queuedFrames_ += frames;
}

std::int64_t AudioTrack::droppedFrames() const {
    const std::lock_guard lock(mutex_);
    return dropped_;
}

void AudioTrack::sourceLost() {
    const std::lock_guard lock(mutex_);
    lost_ = true;
}

// All channels grow and empty together, so the first one's size stands for both.
std::int64_t AudioTrack::placedFrames() const {
    return encodedFrames_ + static_cast<std::int64_t>(pending_[0].size());
}

std::optional<std::string> AudioTrack::drain(std::int64_t originMicros, std::int64_t untilMicros,
                                             const PacketWriter& write) {
    bool stopped = false;
    bool silentFromHere = false;
    if (auto problem = placeQueued(originMicros, untilMicros, write, stopped, silentFromHere);
        problem || stopped || !silentFromHere) {
        return problem;
    }
    // Encoded as the pictures come, so that the muxer never holds the other tracks back for it.
    placing_ = true;
    // The count is negative when the last chunk already reached past the picture; append then adds
    // nothing.
    return append(nullptr, framesSince(originMicros, untilMicros) - placedFrames(), write, stopped);
}

std::optional<std::string> AudioTrack::placeQueued(std::int64_t originMicros,
                                                   std::int64_t untilMicros,
                                                   const PacketWriter& write, bool& stopped,
                                                   bool& silentFromHere) {
    std::vector<Chunk> chunks;
    {
        const std::lock_guard lock(mutex_);
        // A chunk is taken whole if it starts before the limit, even if it ends after it. Chunks
        // are only moved out under the lock and encoded later, so push never waits for the
        // encoder.
        while (!queue_.empty() && queue_.front().startMicros < untilMicros) {
            queuedFrames_ -= queue_.front().samples.size() / kChannels;
            chunks.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        silentFromHere = lost_ && queue_.empty();
    }
    for (const Chunk& chunk : chunks) {
        if (auto problem = place(chunk, originMicros, write, stopped); problem || stopped) {
            return problem;
        }
    }
    return std::nullopt;
}

std::optional<std::string> AudioTrack::finish(std::int64_t originMicros, std::int64_t endMicros,
                                              const PacketWriter& write) {
    bool stopped = false;
    bool silentFromHere = false;
    // Set before any placing, because append cuts everything at this frame.
    endFrame_ = framesSince(originMicros, endMicros);
    if (auto problem = placeQueued(originMicros, std::numeric_limits<std::int64_t>::max(), write,
                                   stopped, silentFromHere);
        problem || stopped) {
        return problem;
    }
    // Negative when an earlier drain, which had no end frame yet, placed sound beyond the end.
    const std::int64_t missing = endFrame_ - placedFrames();
    if (auto problem = append(nullptr, std::max<std::int64_t>(missing, 0), write, stopped);
        problem || stopped) {
        return problem;
    }
    // The last frame is filled up with silence: a shorter one is not taken by every encoder.
    endFrame_ = std::numeric_limits<std::int64_t>::max();
    if (!pending_[0].empty()) {
        const auto frameSize = static_cast<std::int64_t>(encoder_->frame_size);
        const auto fill = frameSize - static_cast<std::int64_t>(pending_[0].size());
        if (auto problem = append(nullptr, fill, write, stopped); problem || stopped) {
            return problem;
        }
    }
    // A null frame tells the encoder that no more will come, so it releases the packets it still
    // holds; it takes no frames after this.
    if (const int sent = avcodec_send_frame(encoder_, nullptr); sent < 0) {
        return "the AAC encoder failed: " + ffmpegError(sent);
    }
    write(*encoder_, *stream_);
    return std::nullopt;
}

std::optional<std::string> AudioTrack::place(const Chunk& chunk, std::int64_t originMicros,
                                             const PacketWriter& write, bool& stopped) {
    const auto frames = static_cast<std::int64_t>(chunk.samples.size() / kChannels);
    // With 48,000 frames placed, a stamp at 1.05 s gives a gap of 2,400, within the 4,800
    // tolerated, and the sound simply follows on. At 1.2 s the gap is 9,600 and that much silence
    // goes in first; at 0.85 s it is -7,200 and 7,200 frames are skipped.
    const std::int64_t gap = framesSince(originMicros, chunk.startMicros) - placedFrames();
    std::int64_t skip = 0;
    // Until something is placed, every gap counts, however small, so the track starts exactly
    // aligned. A first chunk of 960 frames stamped 10 ms before the first picture loses 480 and
    // keeps 480.
    if (!placing_ || gap > kDriftFrames || gap < -kDriftFrames) {
        if (gap > 0) {
            placing_ = true;
            if (auto problem = append(nullptr, gap, write, stopped); problem || stopped) {
                return problem;
            }
        } else {
            skip = -gap;
        }
    }
    // A chunk that is skipped entirely leaves placing_ as it was, so at the start the next chunk
    // is still aligned exactly.
    if (skip >= frames) {
        return std::nullopt;
    }
    placing_ = true;
    return append(chunk.samples.data() + skip * kChannels, frames - skip, write, stopped);
}

std::optional<std::string> AudioTrack::append(const float* interleaved, std::int64_t frames,
                                              const PacketWriter& write, bool& stopped) {
    const auto frameSize = static_cast<std::size_t>(encoder_->frame_size);
    // Room is kept at zero or more, as clamp needs an upper bound no lower than its lower one.
    const std::int64_t room = std::max<std::int64_t>(endFrame_ - placedFrames(), 0);
    auto left = static_cast<std::size_t>(std::clamp<std::int64_t>(frames, 0, room));
    while (left > 0) {
        // With 700 of 1,024 samples pending, a 960-frame chunk first gives 324 to complete the
        // frame, and 636 stay pending. A full frame is sent at once, so there is space on each
        // pass and the loop ends.
        const std::size_t taken = std::min(left, frameSize - pending_[0].size());
        for (int channel = 0; channel < kChannels; ++channel) {
            auto& pending = pending_[channel];
            if (interleaved == nullptr) {
                pending.resize(pending.size() + taken, 0.0f);
                continue;
            }
            for (std::size_t index = 0; index < taken; ++index) {
                pending.push_back(
                    interleaved[index * kChannels + static_cast<std::size_t>(channel)]);
            }
        }
        if (interleaved != nullptr) {
            interleaved += taken * kChannels;
        }
        left -= taken;
        if (pending_[0].size() == frameSize) {
            if (auto problem = sendFrame(write, stopped); problem || stopped) {
                return problem;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> AudioTrack::sendFrame(const PacketWriter& write, bool& stopped) {
    // The encoder may still hold a reference to the buffer sent last time; this gives the frame a
    // fresh one where needed, so that the copy below doesn't overwrite sound in use.
    if (const int writable = av_frame_make_writable(frame_); writable < 0) {
        return "the AAC encoder failed: " + ffmpegError(writable);
    }
    for (int channel = 0; channel < kChannels; ++channel) {
        std::memcpy(frame_->data[channel], pending_[channel].data(),
                    pending_[channel].size() * sizeof(float));
        pending_[channel].clear();
    }
    // The time base is one sample, so the stamp is simply the count of frames sent before: 0, then
    // 1,024, then 2,048 at that frame size.
    frame_->pts = encodedFrames_;
    encodedFrames_ += frame_->nb_samples;
    if (const int sent = avcodec_send_frame(encoder_, frame_); sent < 0) {
        return "the AAC encoder failed: " + ffmpegError(sent);
    }
    // A refusal is passed up through the flag and not as a reason, so callers stop without
    // reporting an encoder failure.
    stopped = !write(*encoder_, *stream_);
    return std::nullopt;
}

}  // namespace corvane::host
