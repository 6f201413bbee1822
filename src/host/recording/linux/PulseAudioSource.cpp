/*
 * Records from one PulseAudio device and passes the samples to the caller's handlers. `open` makes
 * a connection of its own, starts a stream on it and waits until the stream is ready; from then on
 * `onRead` and `onState` run on the mainloop thread and call the handlers. `streaming_`, guarded
 * by the mainloop lock, decides whether they may: it is true from a successful `open` until a
 * failure or `close`.
 */
#include "host/recording/linux/PulseAudioSource.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <utility>

namespace corvane::host {

namespace {

constexpr pa_sample_spec kSpec{PA_SAMPLE_FLOAT32LE, AudioSource::kSampleRate,
                               AudioSource::kChannels};
// Small fragments keep the stamps the session puts on them close to when they were heard.
constexpr pa_usec_t kFragmentMicros = 20'000;

}  // namespace

PulseAudioSource::PulseAudioSource(std::string device, std::string streamName)
    : device_(std::move(device)), streamName_(std::move(streamName)) {}

PulseAudioSource::~PulseAudioSource() {
    close();
}

std::optional<std::string> PulseAudioSource::open(Handlers handlers) {
    // The stream start below gets a timeout of its own, so `open` can take up to twice
    // kOpenTimeout.
    auto connected = PulseAudioConnection::connect("Corvane Board", kOpenTimeout);
    if (auto* problem = std::get_if<std::string>(&connected)) {
        return std::move(*problem);
    }
    // The connection and the handlers are stored before the stream exists, because its callbacks
    // use both.
    connection_ = std::move(std::get<std::unique_ptr<PulseAudioConnection>>(connected));
    handlers_ = std::move(handlers);

    std::optional<std::string> problem;
    {
        // The scope ends before `close()` runs below, since destroying the connection requires
        // that this lock is gone.
        const PulseAudioConnection::Lock lock(*connection_);
        stream_ = pa_stream_new(connection_->context(), streamName_.c_str(), &kSpec, nullptr);
        if (stream_ == nullptr) {
            problem = connection_->lastError();
        } else {
            pa_stream_set_state_callback(stream_, &PulseAudioSource::onState, this);
            pa_stream_set_read_callback(stream_, &PulseAudioSource::onRead, this);
            pa_buffer_attr buffer{};
            // The value -1 leaves a field to the server. Only `maxlength` and `fragsize` matter to
            // a recording stream; the other three concern playback.
            buffer.maxlength = static_cast<std::uint32_t>(-1);
            buffer.tlength = static_cast<std::uint32_t>(-1);
            buffer.prebuf = static_cast<std::uint32_t>(-1);
            buffer.minreq = static_cast<std::uint32_t>(-1);
            // At 48 kHz stereo float, 20 ms are 960 frames of 8 bytes, so 7680 bytes.
            buffer.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentMicros, &kSpec));
            if (pa_stream_connect_record(stream_, device_.c_str(), &buffer,
                                         PA_STREAM_ADJUST_LATENCY) < 0) {
                problem = connection_->lastError();
            } else if (!connection_->waitFor(
                           [this] {
                               const pa_stream_state_t state = pa_stream_get_state(stream_);
                               return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                           },
                           kOpenTimeout)) {
                problem = "the audio server did not start the recording of " + device_ + " in time";
            } else if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
                problem = device_ + ": " + connection_->lastError();
            } else {
                // Until this is set, a failure is reported by the return value of `open` and not
                // through the `failed` handler.
                streaming_ = true;
            }
        }
    }
    if (problem) {
        close();
    }
    return problem;
}

// Does nothing without a connection, so it can be repeated and also cleans up after an `open` that
// failed halfway. It must not be called from a handler: those run on the mainloop thread, which
// may neither take this lock nor stop itself.
void PulseAudioSource::close() {
    if (!connection_) {
        return;
    }
    {
        const PulseAudioConnection::Lock lock(*connection_);
        streaming_ = false;
        if (stream_ != nullptr) {
            // With the callbacks cleared under the lock, none can reach this object while the
            // stream is being disconnected.
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
    }
    // Outside the scope above, because the connection's destructor stops the thread and frees the
    // mainloop that the lock refers to.
    connection_.reset();
}

void PulseAudioSource::onState(pa_stream* stream, void* self) {
    auto& source = *static_cast<PulseAudioSource*>(self);
    // Signalled before any return, since `open` waits for these state changes while `streaming_`
    // is still false.
    pa_threaded_mainloop_signal(source.connection_->mainloop(), 0);
    if (!source.streaming_ || source.failureReported_ ||
        PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        return;
    }
    // The server went away or dropped the device: the stream never comes back.
    source.failureReported_ = true;
    // Cleared before the handler is called, so no samples follow the failure.
    source.streaming_ = false;
    source.handlers_.failed(source.connection_->lastError());
}

void PulseAudioSource::onRead(pa_stream* stream, std::size_t, void* self) {
    auto& source = *static_cast<PulseAudioSource*>(self);
    constexpr std::size_t kFrameBytes = sizeof(float) * AudioSource::kChannels;
    // One call may cover several fragments, so it reads until nothing is left.
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        // Zero bytes mean an empty buffer, and then there is nothing to drop.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
            return;
        }
        // A hole (no data) is left to the track, which fills gaps in time with silence.
        if (data != nullptr && source.streaming_) {
            // The handler gets a count of frames, not of floats: 7680 bytes are 960 frames. The
            // data belongs to the stream and is valid only until the drop below.
            source.handlers_.samples(static_cast<const float*>(data), bytes / kFrameBytes);
        }
        // Needed for holes and ignored samples too; without it the next peek would return the same
        // fragment again.
        pa_stream_drop(stream);
    }
}

}  // namespace corvane::host
