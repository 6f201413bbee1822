#include "workflow/SettingsFileSystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

}  // namespace

SettingsFileSystem::Entry PosixSettingsFileSystem::entryAt(const std::filesystem::path& path) {
    struct stat info {};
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
    ReadResult result;
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        result.error = lastError();
        return result;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = lastError();
            break;
        }
        if (count == 0) {
            break;
        }
        if (result.bytes.size() + static_cast<std::size_t>(count) > maxBytes) {
            result.bytes.clear();
            result.tooLarge = true;
            break;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    if (result.error) {
        result.bytes.clear();
    }
    return result;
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
