// The sound track's placement on the picture's timeline and its bounded queue, with the real AAC
// encoder; packets are counted instead of written.

#include "host/recording/linux/AudioTrack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace corvane::host {
namespace {

constexpr std::int64_t kOrigin = 1'000'000;  // the first picture's stamp
// Frames in one second, so the cases can write lengths as parts of it: kRate / 10 is 100 ms of
// sound.
constexpr std::int64_t kRate = AudioTrack::kSampleRate;
// Passed as the end of the written picture, this puts no limit on drain, which then places all
// that is queued.
constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

// The start is on the same microsecond clock as kOrigin, and may lie before it.
struct Chunk {
    std::int64_t startMicros;
    std::int64_t frames;
};

// A track in an MP4 muxer that is never written; its packets are only counted.
class CountedTrack {
  public:
    CountedTrack() {
        av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics are no news here
        // The format is chosen by its name and no file name is given, so nothing is opened on
        // disk.
        if (avformat_alloc_output_context2(&muxer_, nullptr, "mp4", nullptr) < 0) {
            ADD_FAILURE() << "no MP4 muxer";
            return;
        }
        auto created = AudioTrack::create(*muxer_, "Microphone");
        if (auto* problem = std::get_if<std::string>(&created)) {
            ADD_FAILURE() << *problem;
            return;
        }
        track_ = std::move(std::get<std::unique_ptr<AudioTrack>>(created));
    }
    ~CountedTrack() {
        // The track was created inside the muxer's context, so it has to go before that context is
        // freed.
        track_.reset();
        avformat_free_context(muxer_);
    }
    CountedTrack(const CountedTrack&) = delete;
    CountedTrack& operator=(const CountedTrack&) = delete;

    AudioTrack& operator*() { return *track_; }
    AudioTrack* operator->() { return track_.get(); }

    void push(const Chunk& chunk) {
        // Two floats for each frame, one per channel; the track is told the number of frames, not
        // of floats.
        const std::vector<float> tone(static_cast<std::size_t>(chunk.frames) * 2, 0.25f);
        track_->push(tone.data(), static_cast<std::size_t>(chunk.frames), chunk.startMicros);
    }

    AudioTrack::PacketWriter counter() {
        return [this](AVCodecContext& encoder, AVStream&) {
            AVPacket* packet = av_packet_alloc();
            // One frame sent to the encoder may yield no packet or several, so packets are taken
            // until it has none left to give. The same loop empties the encoder at the end of
            // finish.
            while (avcodec_receive_packet(&encoder, packet) == 0) {
                ++packets;
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
            return true;
        };
    }

    int packets = 0;

  private:
    AVFormatContext* muxer_ = nullptr;
    std::unique_ptr<AudioTrack> track_;
};

TEST(AudioTrackTest, PlacesSoundOnThePicturesTimeline) {
    // placed counts the frames on the timeline, silence included. until is the stamp up to which
    // pictures are written, and sound beyond it has to wait.
    struct Case {
        const char* what;
        std::vector<Chunk> chunks;
        std::int64_t placed;
        std::int64_t until = kForever;
        bool sourceLost = false;
    };
    // The drift rows show the bound from both sides. A chunk 50 ms late is joined on, giving 100 +
    // 100 ms. A gap of 200 ms is filled, giving 100 + 200 + 100 = 400 ms. In the overlap row the
    // first chunk ends at 1.2 s and the second runs from 1.05 to 1.25 s, so 150 ms are skipped and
    // 50 ms kept: 250 ms, or kRate / 4.
    const Case cases[] = {
        {"heard before the first picture: dropped", {{500'000, kRate / 5}}, 0},
        {"straddling the first picture: its later part", {{900'000, kRate / 5}}, kRate / 10},
        {"starting after the first picture: silence first",
         {{1'500'000, kRate / 10}},
         kRate / 2 + kRate / 10},
        {"late by less than the drift bound: kept contiguous",
         {{1'000'000, kRate / 10}, {1'150'000, kRate / 10}},
         kRate / 5},
        {"a gap beyond the bound: filled with silence",
         {{1'000'000, kRate / 10}, {1'300'000, kRate / 10}},
         kRate * 4 / 10},
        {"an overlap beyond the bound: the overlapping part skipped",
         {{1'000'000, kRate / 5}, {1'050'000, kRate / 5}},
         kRate / 4},
        {"heard after the picture written so far: waits",
         {{1'000'000, kRate / 10}, {1'100'000, kRate / 10}},
         kRate / 10,
         1'100'000},
        {"a lost source that gave nothing: silence as far as the pictures",
         {},
         kRate / 2,
         1'500'000,
         true},
        {"a lost source: its last sound, then silence as far as the pictures",
         {{1'000'000, kRate / 10}},
         kRate / 2,
         1'500'000,
         true},
        {"a lost source whose last sound is ahead of the pictures: no silence before it",
         {{1'000'000, kRate / 10}, {1'100'000, kRate / 10}},
         kRate / 10,
         1'100'000,
         true},
    };
    for (const Case& test : cases) {
        CountedTrack track;
        for (const Chunk& chunk : test.chunks) {
            track.push(chunk);
        }
        // Reported after the chunks, as a source would be lost after its last sound, and before
        // drain, which then fills up with silence.
        if (test.sourceLost) {
            track->sourceLost();
        }
        EXPECT_EQ(track->drain(kOrigin, test.until, track.counter()), std::nullopt) << test.what;
        EXPECT_EQ(track->placedFrames(), test.placed) << test.what;
    }
}

TEST(AudioTrackTest, FinishFillsWithSilenceToTheEndAndFlushesTheEncoder) {
    CountedTrack track;
    // A tenth of a second of sound against a movie of one second, so finish has to add the other
    // nine tenths as silence.
    track.push({kOrigin, kRate / 10});
    ASSERT_EQ(track->finish(kOrigin, kOrigin + 1'000'000, track.counter()), std::nullopt);
    // One second, rounded up to whole encoder frames of 1024.
    EXPECT_EQ(track->placedFrames(), (kRate + 1023) / 1024 * 1024);
    // Every frame came out, the encoder's delay included.
    EXPECT_GE(track.packets, static_cast<int>(kRate / 1024));
}

TEST(AudioTrackTest, AFullQueueDropsAndCountsInsteadOfWaiting) {
    CountedTrack track;
    // Leaves room for exactly 100 frames, so the next push of 200 is too long by 100 and the one
    // after it fills the queue to the brim.
    track.push({kOrigin, static_cast<std::int64_t>(AudioTrack::kQueueFrames) - 100});
    track.push({kOrigin + 1'990'000, 200});  // would overflow the queue: dropped whole
    track.push({kOrigin + 1'990'000, 100});  // still fits
    // All 200 frames are counted, not just the 100 that had no room: a chunk is taken whole or not
    // at all.
    EXPECT_EQ(track->droppedFrames(), 200);
    ASSERT_EQ(track->drain(kOrigin, kForever, track.counter()), std::nullopt);
    // Drained, the queue takes sound again.
    track.push({kOrigin + 2'000'000, 1000});
    // The count is a running total: draining does not reset it, and the sound just accepted does
    // not raise it.
    EXPECT_EQ(track->droppedFrames(), 200);
}

}  // namespace
}  // namespace corvane::host
