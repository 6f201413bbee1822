/*
 * Opens the recording module with dlopen and lets its entry function make the back-end. Each step
 * that fails ends the load with a sentence for the user in place of a back-end.
 */
#include "host/linux/RecordingModule.h"

#include <dlfcn.h>

#include <memory>
#include <system_error>

namespace corvane::host {

namespace {

std::string unavailable(const std::string& why) {
    return "Screen recording is unavailable: " + why + ".";
}

}  // namespace

// Works on the path's text alone: a symlink is not followed, so an executable named through one
// leads to the link's tree.
std::filesystem::path recordingModulePathFor(const std::filesystem::path& executable) {
    return executable.parent_path().parent_path() / "lib" / kRecordingModuleFileName;
}

DeferredRecordingBackend::Loaded loadRecordingModule(const std::filesystem::path& library,
                                                     toolkit::Executor& executor,
                                                     const std::string& x11Display,
                                                     bool waylandSession) {
    // With an error code the check does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(library, error)) {
        return unavailable("the recording module is missing: " + library.string());
    }
    // Local: FFmpeg's symbols stay out of the global scope the App and Qt resolve against.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        return unavailable("the recording module could not be loaded: " +
                           std::string(reason != nullptr ? reason : library.string()));
    }
    const auto create = reinterpret_cast<CorvaneRecorderCreateFunction>(
        ::dlsym(handle, CORVANE_RECORDER_ENTRY_SYMBOL));
    if (create == nullptr) {
        return unavailable(library.string() + " is not a recording module");
    }
    // Takes ownership of what the module made. The back-end's code lives in the module, so the
    // handle is deliberately not closed here.
    std::unique_ptr<RecordingBackend> backend(
        create(&executor, x11Display.c_str(), waylandSession));
    if (!backend) {
        return unavailable("the recording module could not start");
    }
    return backend;
}

}  // namespace corvane::host
