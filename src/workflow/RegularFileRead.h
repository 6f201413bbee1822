#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace corvane {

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
};

// Reads a whole regular file (following links, as a path the user picked may be one). Anything
// else at the path fails at once instead of blocking on it (a pipe, a device) or reading without
// end; so does a file larger than `maxBytes`, and a path holding a NUL character.
RegularFileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace corvane
