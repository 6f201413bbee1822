#include "app/runtime/diagnostics/RuntimeReasonCounts.h"

#include <array>
#include <string_view>

#include "app/runtime/diagnostics/DiagnosticEventReadings.h"

namespace corvane {

DiagnosticValue runtimeReasonCounts(const std::vector<DiagnosticEvent>& events) {
    constexpr std::array<std::string_view, 4> kReasonKeys = {"reason", "reasonCode",
                                                             "fallbackReasonCode", "code"};
    DiagnosticValue counts = DiagnosticValue::object();
    for (const DiagnosticEvent& event : events) {
        for (const std::string_view key : kReasonKeys) {
            const auto found = event.properties().find(std::string(key));
            if (found == event.properties().end() || found->second.is_null()) {
                continue;
            }
            const std::string reason = diagnostic_readings::textForm(found->second);
            if (!reason.empty()) {
                auto& count = counts[reason];
                count = count.is_null() ? 1 : count.get<std::int64_t>() + 1;
            }
            break;
        }
    }
    return counts;
}

}  // namespace corvane
