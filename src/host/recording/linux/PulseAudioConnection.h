#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>

struct pa_context;
struct pa_threaded_mainloop;

namespace corvane::host {

// A connection to the session's PulseAudio server (PULSE_SERVER, else the user's runtime
// folder), served by a mainloop thread of its own. It never starts a server: without one
// running, connecting fails at once.
class PulseAudioConnection {
  public:
    // Which default devices the server has.
    struct Devices {
        bool defaultMonitor = false;  // a monitor of the default output: the system's sound
        bool defaultSource = false;   // a default input: the microphone
    };

    // Connects within `timeout`; the reason when it cannot.
    static std::variant<std::unique_ptr<PulseAudioConnection>, std::string> connect(
        const char* clientName, std::chrono::milliseconds timeout);
    // Asks a server which default devices it has, each question within `timeout`; none without
    // a server.
    static Devices probe(std::chrono::milliseconds timeout);

    ~PulseAudioConnection();
    PulseAudioConnection(const PulseAudioConnection&) = delete;
    PulseAudioConnection& operator=(const PulseAudioConnection&) = delete;

    pa_threaded_mainloop* mainloop() const { return mainloop_; }
    pa_context* context() const { return context_; }
    // The server's text for the context's last error.
    std::string lastError() const;

    // With the mainloop locked: waits until `done` holds, at most `timeout`; whether it holds.
    // Callbacks that change what `done` reads must signal the mainloop.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Holds the mainloop's lock for a scope; callbacks run with it held.
    class Lock {
      public:
        explicit Lock(const PulseAudioConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        pa_threaded_mainloop* mainloop_;
    };

  private:
    PulseAudioConnection(pa_threaded_mainloop* mainloop, pa_context* context);

    pa_threaded_mainloop* mainloop_;
    pa_context* context_;
};

}  // namespace corvane::host
