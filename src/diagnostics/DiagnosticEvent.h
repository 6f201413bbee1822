#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "diagnostics/DiagnosticCategory.h"
#include "diagnostics/DiagnosticSeverity.h"
#include "time/Clock.h"

namespace corvane {

// Plain data: text, integers, reals, booleans, null, and lists or maps of these.
using DiagnosticValue = nlohmann::ordered_json;
// Text keys in insertion order; the log line writes them in this order.
using DiagnosticProperties = nlohmann::ordered_json::object_t;

// One thing that happened, as an immutable value. Copies share the property map.
class DiagnosticEvent {
  public:
    // A key given twice keeps its first value, so a log line never repeats a key.
    DiagnosticEvent(DiagnosticCategory category, std::string name, DiagnosticSeverity severity,
                    Instant timestamp, DiagnosticProperties properties = {});

    static DiagnosticEvent info(DiagnosticCategory category, std::string name,
                                DiagnosticProperties properties = {},
                                Instant timestamp = systemNow());
    // The warning "native.failure": service, operation, code and recoverable = true, in order.
    static DiagnosticEvent nativeFailure(std::string service, std::string operation,
                                         std::string code, Instant timestamp = systemNow());

    DiagnosticCategory category() const { return category_; }
    const std::string& name() const { return name_; }
    DiagnosticSeverity severity() const { return severity_; }
    Instant timestamp() const { return timestamp_; }
    const DiagnosticProperties& properties() const { return *properties_; }

    // True when a top-level property key is one of the sensitive keys (exact, case-sensitive).
    // Values and nested keys are not examined.
    bool violatesSensitiveDataPolicy() const { return sensitive_; }
    std::vector<std::string> propertyKeys() const;

  private:
    DiagnosticCategory category_;
    std::string name_;
    DiagnosticSeverity severity_;
    Instant timestamp_;
    std::shared_ptr<const DiagnosticProperties> properties_;
    bool sensitive_;
};

// Screen, audio, stroke and tile payloads and credentials never enter a log.
bool isSensitivePropertyKey(std::string_view key);

}  // namespace corvane
