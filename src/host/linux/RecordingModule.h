#pragma once

#include <filesystem>
#include <string>

#include "host/recording/DeferredRecordingBackend.h"
#include "host/recording/RecorderModuleEntry.h"
#include "toolkit/async/Executor.h"

namespace corvane::host {

// Always in the executable's own tree (<prefix>/bin/exe -> <prefix>/lib/module), like the App.
std::filesystem::path recordingModulePathFor(const std::filesystem::path& executable);

// Opens the module at `library` and makes its back-end, or says why recording is unavailable.
// The module stays loaded for the life of the process.
DeferredRecordingBackend::Loaded loadRecordingModule(const std::filesystem::path& library,
                                                     toolkit::Executor& executor,
                                                     const std::string& x11Display,
                                                     bool waylandSession);

}  // namespace corvane::host
