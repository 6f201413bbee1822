#pragma once

#include <string>
#include <utility>

namespace corvane::host {

// Why the native ink layer refused a submission.
struct NativeInkRenderTargetError {
    enum class Kind {
        invalidConfig,       // a malformed structure
        invalidPayload,      // content that cannot be used
        unsupported,         // a frame or command the layer does not draw
        unsupportedPayload,  // an unrecognised frame type, version or format
        notInitialized,      // the layer is not ready for drawing
    };

    Kind kind = Kind::invalidConfig;
    std::string reasonCode;  // invalidPayload and unsupportedPayload only
    std::string message;     // every kind but notInitialized

    static NativeInkRenderTargetError invalidConfig(std::string message) {
        return {Kind::invalidConfig, {}, std::move(message)};
    }
    static NativeInkRenderTargetError invalidPayload(std::string reasonCode, std::string message) {
        return {Kind::invalidPayload, std::move(reasonCode), std::move(message)};
    }
    static NativeInkRenderTargetError unsupported(std::string message) {
        return {Kind::unsupported, {}, std::move(message)};
    }
    static NativeInkRenderTargetError unsupportedPayload(std::string reasonCode,
                                                         std::string message) {
        return {Kind::unsupportedPayload, std::move(reasonCode), std::move(message)};
    }
    static NativeInkRenderTargetError notInitialized() { return {Kind::notInitialized, {}, {}}; }

    bool operator==(const NativeInkRenderTargetError&) const = default;
};

}  // namespace corvane::host
