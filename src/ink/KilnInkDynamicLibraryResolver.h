#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Where the pen-dynamics library is loaded from; written by name.
enum class KilnInkDynamicLibrarySource {
    appBundleFrameworks,      // the file in the Frameworks folder beside the application
    dynamicLoaderSearchPath,  // the bare file name, left to the loader's search rules
};

std::string_view kilnInkDynamicLibrarySourceName(KilnInkDynamicLibrarySource source);

// The result of one lookup. Immutable value.
struct KilnInkDynamicLibraryResolution {
    std::string path;      // what the loader is given: a full path or the bare file name
    std::string fileName;  // always "libcorvane_ink.so"
    KilnInkDynamicLibrarySource source;

    // "KilnInkDynamicLibrarySource." followed by the source's name.
    std::string sourceText() const;
};

// Finds the pen-dynamics library the way the application loads it: a `Frameworks` folder two
// levels above the executable (<prefix>/bin/corvane-board -> <prefix>/Frameworks), else the bare
// file name through the loader's search path. Linux has no application bundle, so the bundle's
// own Frameworks folder is never looked for. Static operations only.
class KilnInkDynamicLibraryResolver {
  public:
    static constexpr std::string_view kFileName = "libcorvane_ink.so";

    KilnInkDynamicLibraryResolver() = delete;

    // `resolve` for the running executable (/proc/self/exe); throws std::filesystem's error when
    // that link cannot be read.
    static KilnInkDynamicLibraryResolution resolveCurrent();
    static KilnInkDynamicLibraryResolution resolve(std::string_view executablePath);
    // The path at which the application's copy would be: the parent of the executable's parent
    // folder, then "Frameworks/libcorvane_ink.so". The parent of a bare name is ".", the parent
    // of the root is the root.
    static std::string frameworksPath(std::string_view executablePath);
};

}  // namespace corvane
