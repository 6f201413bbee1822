#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace corvane::host {

// The folder whose volume would hold a movie written at `outputPath`: the path itself when it
// names a folder (a trailing "/" or an existing folder), else its parent; then the nearest
// ancestor that exists, ending at the root. A relative path starts from the working folder.
std::filesystem::path recordingStorageQueryPath(const std::string& outputPath);

// The bytes an unprivileged writer may still use on that volume (saturating at the largest
// signed 64-bit value), or the system's description of why the volume could not be read.
std::variant<std::int64_t, std::string> recordingAvailableBytes(const std::string& outputPath);

}  // namespace corvane::host
