#pragma once

#include <memory>
#include <string>

#include "host/recording/linux/AudioSource.h"
#include "host/recording/linux/PulseAudioConnection.h"

struct pa_stream;

namespace corvane::host {

// A PulseAudio recording stream of one source, such as "@DEFAULT_MONITOR@" (what the default
// output plays) or "@DEFAULT_SOURCE@" (the microphone); the server converts to 48 kHz stereo
// float. Samples arrive on the connection's mainloop thread.
class PulseAudioSource final : public AudioSource {
  public:
    // How long connecting and starting the stream may take.
    static constexpr std::chrono::milliseconds kOpenTimeout{3000};

    // `streamName`: what sound settings show for the stream.
    PulseAudioSource(std::string device, std::string streamName);
    ~PulseAudioSource() override;
    PulseAudioSource(const PulseAudioSource&) = delete;
    PulseAudioSource& operator=(const PulseAudioSource&) = delete;

    std::optional<std::string> open(Handlers handlers) override;
    void close() override;

  private:
    static void onState(pa_stream* stream, void* self);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);

    std::string device_;
    std::string streamName_;
    Handlers handlers_;
    std::unique_ptr<PulseAudioConnection> connection_;
    pa_stream* stream_ = nullptr;
    // Mainloop-locked.
    bool streaming_ = false;
    bool failureReported_ = false;
};

}  // namespace corvane::host
