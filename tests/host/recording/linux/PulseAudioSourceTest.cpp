// The PulseAudio side when no server can serve: PULSE_SERVER points at a socket in a scratch
// folder, so the user's server is never reached. Nothing listening there is refused at once; a
// listener that never answers is given up at the timeout, so no thread waits for it for ever.

#include "host/recording/linux/PulseAudioSource.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "host/recording/linux/PulseAudioConnection.h"
#include "support/ScratchFolder.h"

namespace corvane::host {
namespace {

using namespace std::chrono_literals;

class PulseAudioWithoutServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* earlier = std::getenv("PULSE_SERVER")) {
            earlier_ = earlier;
        }
        ::setenv("PULSE_SERVER", ("unix:" + socketPath()).c_str(), 1);
    }
    void TearDown() override {
        if (earlier_) {
            ::setenv("PULSE_SERVER", earlier_->c_str(), 1);
        } else {
            ::unsetenv("PULSE_SERVER");
        }
    }

    std::string socketPath() const { return (scratch_ / "pulse").string(); }

    corvane::testing::ScratchFolder scratch_;
    std::optional<std::string> earlier_;
};

TEST_F(PulseAudioWithoutServerTest, NoServerMeansNoDevicesAndASourceThatSaysWhy) {
    const PulseAudioConnection::Devices devices = PulseAudioConnection::probe(2s);
    EXPECT_FALSE(devices.defaultMonitor);
    EXPECT_FALSE(devices.defaultSource);

    bool heard = false;
    PulseAudioSource source("@DEFAULT_SOURCE@", "test");
    const auto problem = source.open({
        .samples = [&heard](const float*, std::size_t) { heard = true; },
        .failed = [&heard](const std::string&) { heard = true; },
    });
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->empty());
    source.close();  // closing what never opened is harmless
    EXPECT_FALSE(heard);
}

TEST_F(PulseAudioWithoutServerTest, AServerThatNeverAnswersIsGivenUpAtTheTimeout) {
    // Connections wait in the listen queue: accepted by the kernel, never answered.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath().c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    const auto connected = PulseAudioConnection::connect("test", 200ms);
    ASSERT_TRUE(std::holds_alternative<std::string>(connected));
    EXPECT_EQ(std::get<std::string>(connected), "the audio server did not answer in time");
    const PulseAudioConnection::Devices devices = PulseAudioConnection::probe(200ms);
    EXPECT_FALSE(devices.defaultMonitor || devices.defaultSource);
    ::close(listener);
}

}  // namespace
}  // namespace corvane::host
