#include "storage/FileSystem.h"

#include "toolkit/text/Utf8.h"

namespace corvane {

std::string FileOperationError::message() const {
    // A path here is bytes, not always UTF-8, and the text goes into logs and messages.
    return operation + " " + toolkit::withReplacementCharacters(path) + ": " + code.message();
}

}  // namespace corvane
