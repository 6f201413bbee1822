#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace corvane {

// The answer of `FileSystem::readRegularFile`.
struct RegularFileRead {
    enum class Status : std::uint8_t {
        read,      // `bytes` holds the whole file
        missing,   // nothing exists at the path (or a folder on the way is missing)
        tooLarge,  // more than the limit; see `message`
        failed,    // see `message` and `error`
    };

    Status status;
    std::string bytes;
    std::string message;    // "Cannot read PATH: REASON" when too large or failed
    std::error_code error;  // why it failed, as a system error

    static RegularFileRead success(std::string bytes);
    static RegularFileRead missingFile();
    static RegularFileRead largerThan(const std::filesystem::path& path, std::size_t maxBytes);
    static RegularFileRead failure(const std::filesystem::path& path, std::error_code error);
    // A failure with our own reason in place of the system's text.
    static RegularFileRead failure(const std::filesystem::path& path, const std::string& reason,
                                   std::errc error);
};

}  // namespace corvane
