/*
 * Looks for the library as a regular file at a path computed from the executable's location and,
 * when none is there, hands back the bare file name for the dynamic loader to search. The path
 * work is purely textual; the disk is touched only by the file check and by reading the process's
 * own link. Nothing is opened here, so a file that is found may still fail to load later.
 */
#include "ink/KilnInkDynamicLibraryResolver.h"

#include <sys/stat.h>

#include <filesystem>

namespace corvane {

namespace {

// The folder part of a path, as a shell's dirname gives it.
std::string_view parentOf(std::string_view path) {
    const auto trimTrailingSlashes = [](std::string_view text) {
        while (text.size() > 1 && text.back() == '/') {
            text.remove_suffix(1);
        }
        return text;
    };
    path = trimTrailingSlashes(path);
    if (path == "/") {
        return path;
    }
    // An empty path also has no slash and gives ".", so the result is never empty; frameworksPath
    // relies on this when it reads the last character.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    // Trimming again handles doubled separators: "a//b" is cut to "a/" and then to "a".
    return trimTrailingSlashes(path.substr(0, slash));
}

// A regular file, or a link to one; a folder of that name does not count.
bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string_view kilnInkDynamicLibrarySourceName(KilnInkDynamicLibrarySource source) {
    return source == KilnInkDynamicLibrarySource::appBundleFrameworks ? "appBundleFrameworks"
                                                                      : "dynamicLoaderSearchPath";
}

std::string KilnInkDynamicLibraryResolution::sourceText() const {
    return "KilnInkDynamicLibrarySource." + std::string(kilnInkDynamicLibrarySourceName(source));
}

std::string KilnInkDynamicLibraryResolver::frameworksPath(std::string_view executablePath) {
    std::string path(parentOf(parentOf(executablePath)));
    // Only the root already ends in a slash: "/bin/app" goes to "/bin", then "/", and gives
    // "/Frameworks/..." without a doubled separator.
    if (path.back() != '/') {
        path += '/';
    }
    path += "Frameworks/";
    path += kFileName;
    return path;
}

KilnInkDynamicLibraryResolution KilnInkDynamicLibraryResolver::resolve(
    std::string_view executablePath) {
    std::string candidate = frameworksPath(executablePath);
    if (isRegularFile(candidate)) {
        return {std::move(candidate), std::string(kFileName),
                KilnInkDynamicLibrarySource::appBundleFrameworks};
    }
    return {std::string(kFileName), std::string(kFileName),
            KilnInkDynamicLibrarySource::dynamicLoaderSearchPath};
}

KilnInkDynamicLibraryResolution KilnInkDynamicLibraryResolver::resolveCurrent() {
    return resolve(std::filesystem::read_symlink("/proc/self/exe").string());
}

}  // namespace corvane
