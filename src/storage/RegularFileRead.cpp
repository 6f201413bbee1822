/*
 * Builds the results of a file read, one factory per status, by filling the struct's fields in
 * declaration order. Since bytes and message are both strings, swapping those two fields in the
 * struct would still compile but mix them up.
 */
#include "storage/RegularFileRead.h"

#include <utility>

namespace corvane {

RegularFileRead RegularFileRead::success(std::string bytes) {
    return {Status::read, std::move(bytes), {}, {}};
}

RegularFileRead RegularFileRead::missingFile() {
    return {Status::missing, {}, {}, {}};
}

RegularFileRead RegularFileRead::largerThan(const std::filesystem::path& path,
                                            std::size_t maxBytes) {
    // The error code stays empty here, as for a missing file, so callers must test the status
    // rather than the error.
    return {Status::tooLarge,
            {},
            "Cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes",
            {}};
}

RegularFileRead RegularFileRead::failure(const std::filesystem::path& path, std::error_code error) {
    return {Status::failed, {}, "Cannot read " + path.string() + ": " + error.message(), error};
}

RegularFileRead RegularFileRead::failure(const std::filesystem::path& path,
                                         const std::string& reason, std::errc error) {
    return {Status::failed,
            {},
            "Cannot read " + path.string() + ": " + reason,
            std::make_error_code(error)};
}

}  // namespace corvane
