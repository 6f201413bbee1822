#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace toolkit {

class BinaryMessenger;
class Executor;
class ExitRequester;

// Everything the App library receives from the engine when it starts. Both sides are built
// together against the same toolkit library, so plain C++ types cross the boundary; the version
// refuses a library from another build.
struct AppContext {
    static constexpr std::uint32_t currentVersion = 1;

    std::uint32_t version = currentVersion;
    std::vector<std::string> arguments;    // the host's arguments, without the program name
    BinaryMessenger* messenger = nullptr;  // the App's endpoint of the host link
    QWidget* parentView = nullptr;         // the view the App builds its root view in
    Executor* executor = nullptr;          // the UI thread's executor
    ExitRequester* exitRequester = nullptr;
};

}  // namespace toolkit

// The App library's one exported entry point; returns 0 when the App started.
extern "C" {
using CorvaneAppMainFunction = int (*)(const toolkit::AppContext* context);
}

#define CORVANE_APP_ENTRY_SYMBOL "corvane_app_main"
