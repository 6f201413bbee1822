#include "storage/FileSystem.h"

namespace corvane {

std::string FileOperationError::message() const {
    return operation + " " + path + ": " + code.message();
}

}  // namespace corvane
