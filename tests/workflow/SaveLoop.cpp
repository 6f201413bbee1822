// Saves settings, a session and the recent-session index through the real stores again and
// again, for the crash-consistency test that kills it at random moments.
//
//   corvane_save_loop <folder> <first generation> [<saves>]
//
// Generation G is written as the settings' ink colour and as the x of the session's first
// marker; "ready" goes to standard output before the first save, and "settings G" and
// "session G" once each save has returned, so the test knows which generation each file must
// hold at least. The clock stands still, so every
// save replaces the same session file. Without <saves> it runs until killed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "diagnostics/InMemoryDiagnosticLogger.h"
#include "toolkit/async/ManualExecutor.h"
#include "workflow/FileBoardSessionStore.h"
#include "workflow/FileBoardSettingsStore.h"
#include "workflow/SaveLoopLayout.h"

namespace {

using namespace corvane;

void announce(const char* what, std::int64_t generation) {
    const std::string line = std::string(what) + " " + std::to_string(generation) + "\n";
    // Unbuffered, so that nothing said is lost when the process is killed.
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::_Exit(3);
    }
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "corvane_save_loop: %s\n", message.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fail("usage: corvane_save_loop <folder> <first generation> [<saves>]");
    }
    const testing::SaveLoopLayout layout(argv[1]);
    const std::int64_t first = std::strtoll(argv[2], nullptr, 10);
    const std::int64_t saves = argc > 3 ? std::strtoll(argv[3], nullptr, 10) : -1;

    toolkit::ManualExecutor executor;
    FileBoardSettingsStore settingsStore(layout.settingsFile(),
                                         std::make_shared<InMemoryDiagnosticLogger>(16),
                                         fixedClock(testing::SaveLoopLayout::kSaveTime));
    const FileBoardSessionStore sessionStore(layout.sessionFolder(), layout.recentIndexFile(),
                                             fixedClock(testing::SaveLoopLayout::kSaveTime));

    // The test times its kill from here, so that a slow start does not use up the delay.
    announce("ready", first);
    for (std::int64_t generation = first; saves < 0 || generation < first + saves; ++generation) {
        auto saved = settingsStore.save(testing::SaveLoopLayout::settingsOf(generation));
        executor.runUntilIdle();
        const SettingsSaveResult settingsResult = saved.peek()->value();
        if (settingsResult.status != SettingsSaveStatus::saved) {
            fail("settings save failed: " + settingsResult.failure->message);
        }
        announce("settings", generation);

        const BoardSessionSaveResult sessionResult = sessionStore.save(
            *testing::SaveLoopLayout::sessionOf(generation), testing::SaveLoopLayout::kTitle);
        if (sessionResult.status() != BoardSessionSaveStatus::saved) {
            fail("session save failed: " + sessionResult.failure()->message());
        }
        if (sessionResult.indexFailure()) {
            fail("index save failed: " + sessionResult.indexFailure()->message());
        }
        announce("session", generation);
    }
    return 0;
}
