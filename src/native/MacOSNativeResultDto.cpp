/*
 * Reads a failure map from a host reply into plain fields, then copies them into the
 * NativeServiceFailure of a failed call. MacOSNativeResultDto passes in the nested "failure"
 * value, or the whole reply when that value is null.
 */
#include "native/MacOSNativeResultDto.h"

namespace corvane {

MacOSNativeFailureDto MacOSNativeFailureDto::fromObject(const toolkit::Value& object) {
    using namespace macos_contract;
    const toolkit::Map& map = channel_value::mapOrEmpty(object);
    return MacOSNativeFailureDto{
        .service = platformServiceKindFromName(readString(map, "service")),
        .operation = readString(map, "operation", "unknown"),
        .code = nativeFailureCodeFromName(readString(map, "code")),
        .recoverable = readBool(map, "recoverable", true),
        .message = readNullableString(map, "message"),
    };
}

NativeServiceFailure MacOSNativeFailureDto::toNativeServiceFailure() const {
    return NativeServiceFailure{service, operation, code, recoverable, message};
}

}  // namespace corvane
