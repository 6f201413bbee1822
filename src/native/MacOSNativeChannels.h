#pragma once

#include <string_view>

namespace corvane {

// The names of the four channels between the App and the host.
inline constexpr std::string_view kMacOSNativeMethodChannel = "corvane_board/macos_native";
inline constexpr std::string_view kMacOSNativeSystemEventsChannel =
    "corvane_board/macos_native/system_events";
inline constexpr std::string_view kMacOSNativeRecordingEventsChannel =
    "corvane_board/macos_native/recording_events";
inline constexpr std::string_view kMacOSNativeKeyEventsChannel =
    "corvane_board/macos_native/key_events";

}  // namespace corvane
