/*
 * Pins the words for three platform enumerations in both directions. The lists of words double as
 * the expected order: a word's index must equal its enumerator's number, and reading the word back
 * must give that index again. Words that match nothing, including ones that differ only in case,
 * must read as one fixed fallback per enumeration.
 */
#include "platform/PlatformWords.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace corvane {
namespace {

// The runtime derives severities from the declaration order, so the order is pinned here.
template <class E, class Name>
std::vector<std::string> namesInOrder(int count, Name name) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.emplace_back(name(static_cast<E>(i)));
    }
    return names;
}

TEST(PlatformWordsTest, WordsInDeclarationOrderRoundTrip) {
    const std::vector<std::string> capabilities = {"supported", "unsupported", "permissionRequired",
                                                   "temporarilyUnavailable", "degraded"};
    const std::vector<std::string> services = {
        "overlayWindow", "overlayCompositor", "pointerMode", "hotkey",
        "input",         "displayTopology",   "permission",  "recording"};
    const std::vector<std::string> codes = {
        "unavailable", "permissionDenied", "unsupported", "invalidConfig",
        "diskFull",    "saveFailed",       "timeout",     "temporarilyUnavailable",
        "unexpected"};

    // The counts are written by hand because an enumeration has no size to ask for. An enumerator
    // added at the end needs its word in the list and a higher count here and in the loop below.
    EXPECT_EQ(namesInOrder<CapabilityState>(5, capabilityStateName), capabilities);
    EXPECT_EQ(namesInOrder<PlatformServiceKind>(8, platformServiceKindName), services);
    EXPECT_EQ(namesInOrder<NativeFailureCode>(9, nativeFailureCodeName), codes);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(
            static_cast<int>(capabilityStateFromName(capabilities[static_cast<std::size_t>(i)])),
            i);
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(
            static_cast<int>(platformServiceKindFromName(services[static_cast<std::size_t>(i)])),
            i);
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(static_cast<int>(nativeFailureCodeFromName(codes[static_cast<std::size_t>(i)])),
                  i);
    }
}

TEST(PlatformWordsTest, UnknownWordsReadAsTheCautiousValueAndCaseMatters) {
    for (const std::string_view word : {"", "Supported", "SUPPORTED", "unknown"}) {
        EXPECT_EQ(capabilityStateFromName(word), CapabilityState::degraded) << word;
    }
    // The fallback is itself a real value: "Recording" with a capital R gives overlayWindow,
    // number 0, so a caller cannot tell it from the word overlayWindow.
    EXPECT_EQ(platformServiceKindFromName("Recording"), PlatformServiceKind::overlayWindow);
    EXPECT_EQ(platformServiceKindFromName(""), PlatformServiceKind::overlayWindow);
    EXPECT_EQ(nativeFailureCodeFromName("Timeout"), NativeFailureCode::unexpected);
    EXPECT_EQ(nativeFailureCodeFromName("rejected"), NativeFailureCode::unexpected);
}

}  // namespace
}  // namespace corvane
