/*
 * Derives the answer from the constructor's flag alone, so it stays constant.
 */
#include "host/linux/SessionPermissionProbe.h"

namespace corvane::host {

PermissionState SessionPermissionProbe::current() const {
    if (waylandSession_) {
        return {false, "denied"};
    }
    return {true, "granted"};
}

}  // namespace corvane::host
