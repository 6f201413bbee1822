#pragma once

#include <string>

namespace corvane::host {

// What the session allows the host: observing every key and pointer of the session.
struct PermissionState {
    bool accessibilityGranted = false;
    std::string inputMonitoring = "unknown";  // "granted", "denied" or "unknown"
};

class PermissionProbe {
  public:
    virtual ~PermissionProbe() = default;

    virtual PermissionState current() const = 0;
    // Asks the session to grant what is missing (a prompt where the session has one).
    virtual void requestAccessibility() = 0;
};

}  // namespace corvane::host
