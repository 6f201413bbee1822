// Processor time of recording a screen with the host's session against the ffmpeg command line
// doing the same capture (x11grab, libx264 veryfast, 8000 kbit/s), one after the other in one
// run, with the ratio. Needs an X server of at least 1280x720 in DISPLAY, for instance
//   Xvfb :77 -screen 0 1280x720x24 & DISPLAY=:77 build/bench/RecordingBenchmark
// CORVANE_RECORDING_SECONDS sets the length of each recording (20 by default).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/channel/ChannelArguments.h"
#include "host/recording/MacOSRecordingStartConfig.h"
#include "host/recording/linux/MacOSRecordingSession.h"
#include "host/recording/linux/X11GrabFrameSource.h"
#include "toolkit/async/ManualExecutor.h"

// Compares the processor time of two recordings of the same screen area, one made inside this
// process and one by a spawned ffmpeg. The in-process figure is the difference between two
// readings of this process's own usage; the other is the usage the system reports when the child
// is reaped. Either function returns nullopt on failure, which skips the benchmark. The results
// are the counters, since the benchmark's own clock covers both recordings together.
extern char** environ;

namespace {

using corvane::host::MacOSRecordingSession;
using corvane::host::MacOSRecordingStartConfig;

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// User and system time together, so work done in the kernel counts too: 1.2 s user and 0.3 s
// system give 1.5.
double cpuSeconds(const rusage& usage) {
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int recordingSeconds() {
    const char* text = std::getenv("CORVANE_RECORDING_SECONDS");
    const int value = text != nullptr ? std::atoi(text) : 20;
    // atoi gives 0 for text that does not start with a number, so such a value falls back to 20,
    // as do zero and negative ones.
    return value > 0 ? value : 20;
}

// The host's session; the processor time of this process meanwhile, and the frames dropped.
std::optional<double> hostSession(const std::string& display, const std::string& output, int length,
                                  std::int64_t& dropped) {
    // Declared before the session, which holds a pointer to it, and drained by hand on this
    // thread.
    toolkit::ManualExecutor executor;
    const toolkit::Value arguments(toolkit::Map{{"outputPath", output},
                                                {"target", toolkit::Map{{"displayId", "screen-0"}}},
                                                {"fps", 30},
                                                {"videoBitrateKbps", 8000}});
    const auto config = std::get<MacOSRecordingStartConfig>(
        MacOSRecordingStartConfig::from(corvane::host::ChannelArguments(arguments)));
    MacOSRecordingSession::Dependencies dependencies;
    dependencies.executor = &executor;
    // Area and frame rate must match the ffmpeg arguments in commandLine, or the ratio compares
    // different work.
    dependencies.source = std::make_unique<corvane::host::X11GrabFrameSource>(
        display, corvane::host::PixelRect{0, 0, 1280, 720}, 30);
    // RUSAGE_SELF covers all threads of the process, so work the session does on other threads is
    // included. The source is already built at this point and its construction is left out.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    auto session = MacOSRecordingSession::create(config, 1280, 720, {[](auto) {}, [](auto) {}},
                                                 std::move(dependencies));
    bool ok = false;
    bool done = false;
    session->start([&](corvane::host::RecordingOutcome outcome) {
        ok = std::holds_alternative<toolkit::Map>(outcome);
    });
    std::this_thread::sleep_for(std::chrono::seconds(length));
    // Runs what was queued during the sleep, so that a start outcome waiting there reaches ok
    // before the stop outcome is combined with it.
    executor.runUntilIdle();
    session->stop([&](corvane::host::RecordingOutcome outcome) {
        done = true;
        // Both outcomes must hold a map: a failed start stays a failure even if the stop succeeds.
        ok = ok && std::holds_alternative<toolkit::Map>(outcome);
    });
    while (!done) {
        executor.runUntilIdle();
        // Sleeping between polls keeps the wait from adding noticeably to the processor time being
        // measured.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    dropped = session->droppedFrames();
    // Destroyed before the second reading so that teardown is counted, as it is for the child
    // process, whose whole life is measured.
    session.reset();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    if (!ok) {
        return std::nullopt;
    }
    return cpuSeconds(after) - cpuSeconds(before);
}

// The ffmpeg command line; its processor time.
std::optional<double> commandLine(const std::string& display, const std::string& output,
                                  int length) {
    const std::string duration = std::to_string(length);
    std::vector<std::string> words = {
        "ffmpeg", "-loglevel",   "error",    "-y",          "-f",      "x11grab",  "-framerate",
        "30",     "-video_size", "1280x720", "-draw_mouse", "1",       "-i",       display + "+0,0",
        "-t",     duration,      "-c:v",     "libx264",     "-preset", "veryfast", "-profile:v",
        "high",   "-b:v",        "8000k",    "-pix_fmt",    "yuv420p", output};
    // The pointers refer to the strings in words, which must stay alive and unchanged until the
    // spawn; the closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // Searches PATH for ffmpeg and passes on this process's environment.
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child, not of earlier ones. A child killed by a signal or
    // exiting with a nonzero status gives no figure.
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return cpuSeconds(usage);
}

void BM_RecordingVersusCommandLine(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) {
        state.SkipWithError("no X server: set DISPLAY to a 1280x720 (or larger) screen");
        return;
    }
    const int length = recordingSeconds();
    const auto folder = std::filesystem::temp_directory_path() / "corvane-recording-bench";
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        std::int64_t dropped = 0;
        const auto host = hostSession(display, (folder / "host.mp4").string(), length, dropped);
        const auto reference = commandLine(display, (folder / "ffmpeg.mp4").string(), length);
        // Checked after both recordings have run; if both failed, the host's failure is the one
        // reported.
        if (!host || !reference) {
            state.SkipWithError(!host ? "the host's recording failed" : "ffmpeg failed");
            break;
        }
        state.counters["host_cpu_s"] = *host;
        state.counters["ffmpeg_cpu_s"] = *reference;
        // Above 1 the host's session costs more: 6 s against 4 s gives 1.5.
        state.counters["ratio"] = *host / *reference;
        state.counters["dropped_frames"] = static_cast<double>(dropped);
    }
    // Also reached after a failed recording, so the output files are removed either way.
    std::filesystem::remove_all(folder);
}
// A single pass, because it already lasts about twice the recording length (some 40 s by default)
// and a further pass would overwrite the counters.
BENCHMARK(BM_RecordingVersusCommandLine)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
