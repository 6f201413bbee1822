#pragma once

// The time zone of every test program that links the test-time-zone object (set before main):
// Central European time, so that local times in files are known texts and a daylight-saving
// change is at hand. 14:05:09 local is 13:05:09 UTC on 1 March.
namespace corvane::testing {

inline constexpr const char* kTestTimeZone = "CET-1CEST,M3.5.0,M10.5.0/3";

}  // namespace corvane::testing
