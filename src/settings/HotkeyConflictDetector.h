#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/HotkeyBinding.h"

namespace corvane {

enum class HotkeyConflictKind { duplicate, osReservedCandidate };

// "duplicate" or "osReservedCandidate".
std::string_view hotkeyConflictKindName(HotkeyConflictKind kind);

struct HotkeyConflict {
    HotkeyConflictKind kind;
    HotkeyBinding binding;               // for a duplicate, the binding of its first action
    std::vector<std::string> actionIds;  // in the order of the action map

    friend bool operator==(const HotkeyConflict&, const HotkeyConflict&) = default;
};

class HotkeyConflictResult {
  public:
    explicit HotkeyConflictResult(std::vector<HotkeyConflict> conflicts)
        : conflicts_(std::move(conflicts)) {}

    // Reserved candidates first, in action-map order, then duplicates in the order of their
    // first action.
    const std::vector<HotkeyConflict>& conflicts() const { return conflicts_; }
    // Only duplicates block saving; a reserved candidate is only reported.
    bool hasBlockingConflict() const;

  private:
    std::vector<HotkeyConflict> conflicts_;
};

// An ordered map from action id to binding, as HotkeySettings::asActionMap gives it.
using HotkeyActionMap = std::vector<std::pair<std::string, HotkeyBinding>>;

// Finds actions sharing one key combination and combinations the operating system is likely to
// claim (Command with Q or Space on macOS, Alt with F4 on Windows and Linux).
class HotkeyConflictDetector {
  public:
    static HotkeyConflictResult detect(const HotkeyActionMap& actionMap, HotkeyPlatform platform);
    static bool isReservedCandidate(const HotkeyBinding& binding, HotkeyPlatform platform);
};

}  // namespace corvane
