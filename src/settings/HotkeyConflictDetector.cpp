/*
 * Checks an action map for shared combinations and for ones the system may claim. One pass groups
 * actions by canonical key and reports reserved candidates as it meets them; a second pass turns
 * groups of two or more into duplicates.
 */
#include "settings/HotkeyConflictDetector.h"

#include <algorithm>

namespace corvane {

std::string_view hotkeyConflictKindName(HotkeyConflictKind kind) {
    return kind == HotkeyConflictKind::duplicate ? "duplicate" : "osReservedCandidate";
}

bool HotkeyConflictResult::hasBlockingConflict() const {
    return std::any_of(conflicts_.begin(), conflicts_.end(), [](const HotkeyConflict& conflict) {
        return conflict.kind == HotkeyConflictKind::duplicate;
    });
}

bool HotkeyConflictDetector::isReservedCandidate(const HotkeyBinding& binding,
                                                 HotkeyPlatform platform) {
    // Upper-casing lets "f4" and "Space" match. Further modifiers are not looked at, so
    // Ctrl+Alt+F4 is flagged as well.
    const std::string key = binding.upperKey();
    switch (platform) {
        case HotkeyPlatform::macos:
            return binding.meta() && (key == "Q" || key == "SPACE");
        case HotkeyPlatform::windows:
        case HotkeyPlatform::linux:
            return binding.alt() && key == "F4";
    }
    return false;
}

// With a on Ctrl+K, b on Alt+F4 and c on Ctrl+K, Linux gets a reserved candidate for b, then a
// duplicate for a and c. An action can appear in both kinds.
HotkeyConflictResult HotkeyConflictDetector::detect(const HotkeyActionMap& actionMap,
                                                    HotkeyPlatform platform) {
    struct Group {
        std::string canonicalKey;
        // Points into the caller's action map, which must stay unchanged during the call.
        const HotkeyBinding* firstBinding;
        std::vector<std::string> actionIds;
    };
    std::vector<HotkeyConflict> conflicts;
    std::vector<Group> groups;  // in the order each combination was first met
    for (const auto& [actionId, binding] : actionMap) {
        const std::string key = binding.canonicalKey();
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.canonicalKey == key; });
        if (group == groups.end()) {
            groups.push_back({key, &binding, {}});
            // push_back may reallocate and invalidate the iterator, so it is taken anew.
            group = std::prev(groups.end());
        }
        group->actionIds.push_back(actionId);
        if (isReservedCandidate(binding, platform)) {
            conflicts.push_back({HotkeyConflictKind::osReservedCandidate, binding, {actionId}});
        }
    }
    for (auto& group : groups) {
        if (group.actionIds.size() >= 2) {
            conflicts.push_back(
                {HotkeyConflictKind::duplicate, *group.firstBinding, std::move(group.actionIds)});
        }
    }
    return HotkeyConflictResult(std::move(conflicts));
}

}  // namespace corvane
