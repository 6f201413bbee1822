#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "native/MacOSNativeResultDto.h"
#include "platform/PlatformCallResult.h"
#include "toolkit/async/Future.h"
#include "toolkit/messaging/BinaryMessenger.h"
#include "toolkit/messaging/MethodChannel.h"

namespace corvane {

// The one sender of every host request, on the method channel "corvane_board/macos_native".
// One instance per process, shared by the services. It never raises for what a host can answer
// by itself (no handler, an error answer): both become a result with a failure.
class MacOSNativeClient {
  public:
    explicit MacOSNativeClient(toolkit::BinaryMessenger& messenger);

    // The UI thread's executor, on which every answer arrives.
    toolkit::Executor& executor() const { return messenger_->executor(); }

    // Calls `method` and reads the reply envelope, decoding a success's value with `decode`.
    // `service` names client-built failures; absent `arguments` send no argument map. Bytes that
    // do not decode, and whatever `decode` throws, settle the future with that error.
    template <class T>
    toolkit::Future<PlatformCallResult<T>> invoke(
        std::string method, MacOSNativeDecoder<T> decode, PlatformServiceKind service,
        std::optional<toolkit::Map> arguments = std::nullopt) const {
        return send(method, std::move(arguments))
            .then([method, decode = std::move(decode),
                   service](const toolkit::MethodResponse& response) {
                if (auto failure = transportFailure(response, method, service)) {
                    return PlatformCallResult<T>::failed(std::move(failure->first),
                                                         failure->second);
                }
                return MacOSNativeResultDto<T>::fromObject(std::get<toolkit::Value>(response),
                                                           decode)
                    .toPlatformCallResult();
            });
    }

  private:
    toolkit::Future<toolkit::MethodResponse> send(std::string_view method,
                                                  std::optional<toolkit::Map> arguments) const;
    // The failure of an answer that is not a reply envelope: "not implemented" or an error.
    static std::optional<std::pair<NativeServiceFailure, CapabilityState>> transportFailure(
        const toolkit::MethodResponse& response, const std::string& method,
        PlatformServiceKind service);

    toolkit::BinaryMessenger* messenger_;
    toolkit::MethodChannel channel_;
};

// A success with a value becomes a success with map(value) and the same capability; a success
// without a value becomes the "did not contain a value" failure; a failure stays as it is.
template <
    class S, class F,
    class T = std::decay_t<std::invoke_result_t<F, const typename PlatformCallResult<S>::Value&>>>
PlatformCallResult<T> macOSMapSuccess(const PlatformCallResult<S>& result, F&& map,
                                      std::string operation, PlatformServiceKind service) {
    if (!result.isSuccess()) {
        return PlatformCallResult<T>::failed(*result.failure(), result.capability());
    }
    if (!result.value()) {
        return PlatformCallResult<T>::failed(
            NativeServiceFailure{service, std::move(operation), NativeFailureCode::unexpected, true,
                                 "macOS native result did not contain a value."},
            result.capability());
    }
    return PlatformCallResult<T>::success(std::forward<F>(map)(*result.value()),
                                          result.capability());
}

}  // namespace corvane
