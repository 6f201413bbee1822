#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "toolkit/engine/AppEntry.h"

namespace toolkit {

// The App library, opened and bound to its entry point. Stays loaded for the life of the process.
struct LoadedApp {
    std::filesystem::path path;
    CorvaneAppMainFunction entry = nullptr;
};

struct AppLoadError {
    std::string message;
};

class AppLoader {
  public:
    static constexpr const char* libraryFileName = "libApp.so";

    // Always beside the executable's own tree (<prefix>/bin/exe -> <prefix>/lib/libApp.so), never
    // the current folder or a search path, so nothing else can be loaded in its place.
    static std::filesystem::path libraryPathFor(const std::filesystem::path& executable);
    static std::variant<LoadedApp, AppLoadError> load(const std::filesystem::path& library);
};

// The resolved path of the running executable.
std::filesystem::path currentExecutablePath();

}  // namespace toolkit
