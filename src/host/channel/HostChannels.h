#pragma once

#include <string_view>

namespace corvane::host {

// The four channels between the host and the App.
inline constexpr std::string_view kNativeMethodChannel = "corvane_board/macos_native";
inline constexpr std::string_view kKeyEventsChannel = "corvane_board/macos_native/key_events";
inline constexpr std::string_view kSystemEventsChannel = "corvane_board/macos_native/system_events";
inline constexpr std::string_view kRecordingEventsChannel =
    "corvane_board/macos_native/recording_events";

}  // namespace corvane::host
