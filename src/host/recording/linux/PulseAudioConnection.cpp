/*
 * Opens a PulseAudio context on a threaded mainloop and turns the library's asynchronous answers
 * into calls that block for a limited time. Callbacks run on the mainloop thread, record what they
 * learn and signal; the calling thread holds `Lock` and sleeps in `waitFor`, which releases the
 * lock while it waits. `connect` waits this way for the context to settle, and `probe` builds on
 * it to ask about the default devices. The destructor takes everything down in the reverse order.
 */
#include "host/recording/linux/PulseAudioConnection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>

namespace corvane::host {

namespace {

// The 0 means that the signalling callback does not wait for the woken thread to accept.
void signalMainloop(pa_threaded_mainloop* mainloop) {
    pa_threaded_mainloop_signal(mainloop, 0);
}

// Shared between `waitFor` and its timer callback, and read and written only with the mainloop
// locked.
struct Deadline {
    pa_threaded_mainloop* mainloop = nullptr;
    bool passed = false;
};

// With the mainloop locked: runs `operation` to its end, within `timeout`.
bool complete(PulseAudioConnection& connection, pa_operation* operation,
              std::chrono::milliseconds timeout) {
    // PulseAudio returns no operation when a request could not be issued.
    if (operation == nullptr) {
        return false;
    }
    // An operation also stops running when it is cancelled, for instance because the connection
    // died. True therefore does not prove that the callback delivered data.
    const bool done = connection.waitFor(
        [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, timeout);
    if (!done) {
        // After the cancel the callback is not called any more, so it cannot write to the caller's
        // local variables once the caller has returned.
        pa_operation_cancel(operation);
    }
    pa_operation_unref(operation);
    return done;
}

}  // namespace

// Must not be taken on the mainloop thread, where callbacks already hold the lock, and must be
// gone before the connection is destroyed.
PulseAudioConnection::Lock::Lock(const PulseAudioConnection& connection)
    : mainloop_(connection.mainloop_) {
    pa_threaded_mainloop_lock(mainloop_);
}

PulseAudioConnection::Lock::~Lock() {
    pa_threaded_mainloop_unlock(mainloop_);
}

PulseAudioConnection::PulseAudioConnection(pa_threaded_mainloop* mainloop, pa_context* context)
    : mainloop_(mainloop), context_(context) {}

std::variant<std::unique_ptr<PulseAudioConnection>, std::string> PulseAudioConnection::connect(
    const char* clientName, std::chrono::milliseconds timeout) {
    pa_threaded_mainloop* mainloop = pa_threaded_mainloop_new();
    if (mainloop == nullptr) {
        return std::string("the audio event loop cannot be created");
    }
    pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(mainloop), clientName);
    if (context == nullptr) {
        // No connection object exists yet to own the mainloop, so it is freed by hand.
        pa_threaded_mainloop_free(mainloop);
        return std::string("the audio connection cannot be created");
    }
    // From here on the destructor tears down whatever was made.
    std::unique_ptr<PulseAudioConnection> connection(new PulseAudioConnection(mainloop, context));
    // Installed before the thread starts, so it needs no lock and no state change goes unnoticed.
    // Each change wakes `waitFor`, which then looks at the state again.
    pa_context_set_state_callback(
        context,
        [](pa_context*, void* loop) { signalMainloop(static_cast<pa_threaded_mainloop*>(loop)); },
        mainloop);
    if (pa_threaded_mainloop_start(mainloop) < 0) {
        return std::string("the audio event loop cannot be started");
    }
    // Declared after `connection`, so on an early return it is released first; the destructor of
    // the connection can then lock and stop the mainloop itself.
    const Lock lock(*connection);
    // Never start a server: recording must not leave one running behind the user's back.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return connection->lastError();
    }
    const bool settled = connection->waitFor(
        [context] {
            // Settled means ready, or failed or terminated for good; the steps in between, such as
            // authorizing, keep the wait going.
            const pa_context_state_t state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        timeout);
    if (!settled) {
        return std::string("the audio server did not answer in time");
    }
    if (pa_context_get_state(context) != PA_CONTEXT_READY) {
        return connection->lastError();
    }
    return connection;
}

PulseAudioConnection::~PulseAudioConnection() {
    // The context is detached and released under the lock, because the thread may be running
    // callbacks. The lock must be let go before the stop, which joins a thread that needs it to
    // finish.
    pa_threaded_mainloop_lock(mainloop_);
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_threaded_mainloop_unlock(mainloop_);
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
}

// Reads the latest error of the context, so call it with the lock still held, before another
// request can replace the error.
std::string PulseAudioConnection::lastError() const {
    return pa_strerror(pa_context_errno(context_));
}

bool PulseAudioConnection::waitFor(const std::function<bool()>& done,
                                   std::chrono::milliseconds timeout) {
    Deadline deadline{mainloop_, false};
    // PulseAudio counts in microseconds: 3000 ms become 3,000,000.
    const auto micros = static_cast<pa_usec_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
    pa_time_event* timer = pa_context_rttime_new(
        context_, pa_rtclock_now() + micros,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
            auto* passed = static_cast<Deadline*>(data);
            passed->passed = true;
            signalMainloop(passed->mainloop);
        },
        &deadline);
    // Without a timer the wait could last forever, so the condition is checked just once.
    if (timer == nullptr) {
        return done();
    }
    // A signal says only that something changed, so the condition is tested again after every
    // wake-up.
    while (!done() && !deadline.passed) {
        pa_threaded_mainloop_wait(mainloop_);
    }
    // The timer points at `deadline` on this stack and has to be freed before returning. The
    // condition is then read once more, so an answer that arrives together with the deadline still
    // counts.
    pa_threaded_mainloop_get_api(mainloop_)->time_free(timer);
    return done();
}

// Connecting and the two questions each get the full `timeout`, so with 1000 ms the call can take
// about three seconds.
PulseAudioConnection::Devices PulseAudioConnection::probe(std::chrono::milliseconds timeout) {
    auto connected = connect("Corvane Board", timeout);
    auto* connection = std::get_if<std::unique_ptr<PulseAudioConnection>>(&connected);
    if (connection == nullptr) {
        return {};
    }
    struct Answers {
        pa_threaded_mainloop* mainloop = nullptr;
        std::string defaultSink;
        std::string defaultSource;
        bool sinkHasMonitor = false;
    } answers{(*connection)->mainloop(), {}, {}, false};

    const Lock lock(**connection);
    pa_context* context = (*connection)->context();
    const bool served = complete(
        **connection,
        pa_context_get_server_info(
            context,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* into = static_cast<Answers*>(data);
                // A failed request calls back without info; the names then stay empty and count as
                // no device.
                if (info != nullptr) {
                    into->defaultSink = info->default_sink_name ? info->default_sink_name : "";
                    into->defaultSource =
                        info->default_source_name ? info->default_source_name : "";
                }
                signalMainloop(into->mainloop);
            },
            &answers),
        timeout);
    if (!served) {
        return {};
    }
    // Without a default output there is no monitor to ask for. The result of this question is
    // ignored: on a timeout the monitor counts as absent, while the input found above is still
    // reported.
    if (!answers.defaultSink.empty()) {
        complete(**connection,
                 pa_context_get_sink_info_by_name(
                     context, answers.defaultSink.c_str(),
                     [](pa_context*, const pa_sink_info* info, int, void* data) {
                         // Called once for the sink and once more, without info, at the end of the
                         // list. The flag is therefore only ever set, never cleared.
                         auto* into = static_cast<Answers*>(data);
                         if (info != nullptr && info->monitor_source_name != nullptr &&
                             info->monitor_source_name[0] != '\0') {
                             into->sinkHasMonitor = true;
                         }
                         signalMainloop(into->mainloop);
                     },
                     &answers),
                 timeout);
    }
    return {answers.sinkHasMonitor, !answers.defaultSource.empty()};
}

}  // namespace corvane::host
