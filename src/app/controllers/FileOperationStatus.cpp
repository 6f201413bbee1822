#include "app/controllers/FileOperationStatus.h"

namespace corvane {

std::string FileOperationStatus::failed(std::string_view prefix, std::string_view message) {
    std::string text(prefix);
    text += message.empty() ? std::string_view("unknown error") : message;
    return text;
}

std::string FileOperationStatus::messageOf(const std::exception_ptr& error) {
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

}  // namespace corvane
