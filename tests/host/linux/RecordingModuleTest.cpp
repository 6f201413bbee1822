// The recording module opened as the host opens it: the module this build made, and what is said
// when the file is missing or is no module.

#include "host/linux/RecordingModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "support/ScratchFolder.h"
#include "toolkit/async/ManualExecutor.h"

namespace corvane::host {
namespace {

// The back-end asks a sound server for its devices at once: a socket nobody listens on, never
// the user's server.
class NoSoundServer {
  public:
    // Keeps a copy of the earlier value, since the pointer from getenv may not stay valid once
    // setenv runs. The change affects the whole process, so it must be in place before a module is
    // loaded.
    explicit NoSoundServer(const std::filesystem::path& socket) {
        if (const char* earlier = std::getenv("PULSE_SERVER")) {
            earlier_ = earlier;
        }
        ::setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
    }
    ~NoSoundServer() {
        if (earlier_) {
            ::setenv("PULSE_SERVER", earlier_->c_str(), 1);
        } else {
            ::unsetenv("PULSE_SERVER");
        }
    }
    // A copy would restore the variable a second time, possibly while another guard is still in
    // use.
    NoSoundServer(const NoSoundServer&) = delete;
    NoSoundServer& operator=(const NoSoundServer&) = delete;

  private:
    // Empty when the variable was not set, so that the destructor removes it instead of leaving an
    // empty value behind.
    std::optional<std::string> earlier_;
};

TEST(RecordingModuleTest, TheBuiltModuleMakesTheBackEndForTheSessionItIsGiven) {
    corvane::testing::ScratchFolder scratch;
    const NoSoundServer noServer(scratch / "pulse");
    // Declared outside the loop so that it outlives each back-end made with it.
    toolkit::ManualExecutor executor;
    for (const bool wayland : {false, true}) {
        auto loaded = loadRecordingModule(CORVANE_TEST_RECORDING_MODULE, executor, "", wayland);
        // The streamed text is evaluated only if the assertion fails, so the std::get for the
        // message does not throw when a back-end was loaded.
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<RecordingBackend>>(loaded))
            << std::get<std::string>(loaded);
        const RecordingSupport support =
            std::get<std::unique_ptr<RecordingBackend>>(loaded)->screenSupport();
        EXPECT_FALSE(support.screenCapture) << "recorded without a display";
        EXPECT_EQ(support.screenPermission, wayland ? "denied" : "granted");
        EXPECT_FALSE(std::get<std::unique_ptr<RecordingBackend>>(loaded)->support().systemAudio);
    }
}

TEST(RecordingModuleTest, AMissingOrForeignModuleSaysWhyRecordingIsUnavailable) {
    corvane::testing::ScratchFolder scratch;
    // This file exists but cannot be loaded, which gives a different message from a missing one.
    // The third case below is a real library that loads but is no recording module.
    corvane::testing::writeText(scratch / "text.so", "not a library");
    const struct {
        std::filesystem::path path;
        std::string message;
    } cases[] = {
        {scratch / "missing.so",
         "Screen recording is unavailable: the recording module is missing: " +
             (scratch / "missing.so").string() + "."},
        {scratch / "text.so",
         "Screen recording is unavailable: the recording module could not be loaded: " +
             (scratch / "text.so").string() + ": "},
        {CORVANE_TEST_TOOLKIT_LIBRARY,
         "Screen recording is unavailable: " + std::string(CORVANE_TEST_TOOLKIT_LIBRARY) +
             " is not a recording module."},
    };
    toolkit::ManualExecutor executor;
    for (const auto& test : cases) {
        auto loaded = loadRecordingModule(test.path, executor, ":0", false);
        ASSERT_TRUE(std::holds_alternative<std::string>(loaded)) << test.path;
        // rfind with position 0 tests for a prefix: the message for text.so ends in ": " and the
        // rest is left unchecked.
        EXPECT_EQ(std::get<std::string>(loaded).rfind(test.message, 0), 0u)
            << std::get<std::string>(loaded);
    }
    // The module is looked for in `lib` beside the program's `bin` folder, not next to the program
    // itself.
    EXPECT_EQ(recordingModulePathFor("/opt/board/bin/corvane-board"),
              std::filesystem::path("/opt/board/lib/libcorvane_recorder.so"));
}

}  // namespace
}  // namespace corvane::host
