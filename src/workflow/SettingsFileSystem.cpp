/*
 * Backs the settings store's file questions with real POSIX calls. A read goes through
 * readRegularFile, and its status is turned into the form that callers of the interface test:
 * bytes, an error code or the tooLarge flag.
 */
#include "workflow/SettingsFileSystem.h"

#include <sys/stat.h>

#include "workflow/RegularFileRead.h"

namespace corvane {

SettingsFileSystem::Entry PosixSettingsFileSystem::entryAt(const std::filesystem::path& path) {
    struct stat info {};
    // Any stat failure counts as missing, not just an absent path: a dangling link or a parent
    // folder that may not be searched ends here too.
    if (::stat(path.c_str(), &info) != 0) {
        return Entry::missing;
    }
    if (S_ISREG(info.st_mode)) {
        return Entry::file;
    }
    return S_ISDIR(info.st_mode) ? Entry::folder : Entry::other;
}

SettingsFileSystem::ReadResult PosixSettingsFileSystem::readAll(const std::filesystem::path& path,
                                                                std::size_t maxBytes) {
    RegularFileRead read = readRegularFile(path, maxBytes);
    switch (read.status) {
        case RegularFileRead::Status::read:
            return {std::move(read.bytes), {}, false};
        case RegularFileRead::Status::missing:
            return {{}, std::make_error_code(std::errc::no_such_file_or_directory), false};
        case RegularFileRead::Status::tooLarge:
            // The error stays empty here, so a caller has to test tooLarge as well before it takes
            // empty bytes for an empty file.
            return {{}, {}, true};
        case RegularFileRead::Status::failed:
            break;
    }
    return {{}, read.error, false};
}

std::error_code PosixSettingsFileSystem::createFolders(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error;
}

PosixSettingsFileSystem& PosixSettingsFileSystem::instance() {
    static PosixSettingsFileSystem fileSystem;
    return fileSystem;
}

}  // namespace corvane
