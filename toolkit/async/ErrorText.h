#pragma once

#include <exception>
#include <string>

namespace toolkit {

// The text of an error carried by a future: what() of a standard exception, "unknown error"
// for anything else.
inline std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace toolkit
