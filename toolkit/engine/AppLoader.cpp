/*
 * Works out where the App library lies, opens it and looks up its entry point. A failure comes
 * back as an AppLoadError with a readable message, and the path from libraryPathFor() is the kind
 * load() takes.
 */
#include "toolkit/engine/AppLoader.h"

#include <dlfcn.h>

#include <system_error>

namespace toolkit {

std::filesystem::path AppLoader::libraryPathFor(const std::filesystem::path& executable) {
    return executable.parent_path().parent_path() / "lib" / libraryFileName;
}

std::variant<LoadedApp, AppLoadError> AppLoader::load(const std::filesystem::path& library) {
    std::error_code error;
    // With the error_code overload a path that cannot be examined counts as missing instead of
    // throwing.
    if (!std::filesystem::is_regular_file(library, error)) {
        return AppLoadError{"the App library is missing: " + library.string()};
    }
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded later.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        return AppLoadError{"the App library could not be loaded: " +
                            std::string(reason != nullptr ? reason : library.string())};
    }
    void* symbol = dlsym(handle, CORVANE_APP_ENTRY_SYMBOL);
    if (symbol == nullptr) {
        dlclose(handle);
        return AppLoadError{"the App library has no entry point " +
                            std::string(CORVANE_APP_ENTRY_SYMBOL) + ": " + library.string()};
    }
    LoadedApp loaded;
    loaded.path = library;
    // POSIX guarantees that a function's address survives the round trip through void*.
    loaded.entry = reinterpret_cast<CorvaneAppMainFunction>(symbol);
    // The handle is not kept, so nothing closes the library and the entry pointer stays valid.
    return loaded;
}

std::filesystem::path currentExecutablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

}  // namespace toolkit
