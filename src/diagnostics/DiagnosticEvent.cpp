/*
 * Builds events whose properties are cleaned once, on construction, and then shared read-only
 * between copies. The constructor passes the properties through own, which removes repeated keys,
 * and then tests the remaining keys against the sensitive list. The answer is stored, so loggers
 * can ask for it again without another scan. Both factories go through that same constructor.
 */
#include "diagnostics/DiagnosticEvent.h"

#include <algorithm>
#include <array>
#include <utility>

namespace corvane {
namespace {

// Compared exactly against whole keys: "token" matches, but "Token" and "tokenCount" do not.
constexpr std::array<std::string_view, 10> kSensitiveKeys{
    "audioContent",  "password",          "rawAudio",  "rawFrame",   "rawStroke",
    "screenContent", "strokeCoordinates", "tileBytes", "tilePixels", "token"};

// Events without properties share this one map, so they allocate none of their own and properties_
// is still never null here.
std::shared_ptr<const DiagnosticProperties> emptyProperties() {
    static const auto empty = std::make_shared<const DiagnosticProperties>();
    return empty;
}

// Compares each pair of keys, because an ordered_json object is a vector of pairs and can be built
// from a list with a key repeated. The cost is quadratic in the number of keys.
bool hasDuplicateKey(const DiagnosticProperties& properties) {
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        for (auto later = std::next(it); later != properties.end(); ++later) {
            if (it->first == later->first) {
                return true;
            }
        }
    }
    return false;
}

// Rebuilds the map only when a key repeats: a=1, b=2, a=3 becomes a=1, b=2, with the order of
// first appearance kept.
std::shared_ptr<const DiagnosticProperties> own(DiagnosticProperties properties) {
    if (properties.empty()) {
        return emptyProperties();
    }
    if (hasDuplicateKey(properties)) {
        DiagnosticProperties unique;
        for (auto& [key, value] : properties) {
            unique.emplace(key, std::move(value));  // emplace keeps the first value of a key
        }
        properties = std::move(unique);
    }
    return std::make_shared<const DiagnosticProperties>(std::move(properties));
}

}  // namespace

bool isSensitivePropertyKey(std::string_view key) {
    return std::find(kSensitiveKeys.begin(), kSensitiveKeys.end(), key) != kSensitiveKeys.end();
}

// The sensitive flag is computed from properties_, so that member must stay declared before
// sensitive_ in the class.
DiagnosticEvent::DiagnosticEvent(DiagnosticCategory category, std::string name,
                                 DiagnosticSeverity severity, Instant timestamp,
                                 DiagnosticProperties properties)
    : category_(category),
      name_(std::move(name)),
      severity_(severity),
      timestamp_(timestamp),
      properties_(own(std::move(properties))),
      sensitive_(std::any_of(properties_->begin(), properties_->end(), [](const auto& entry) {
          return isSensitivePropertyKey(entry.first);
      })) {}

DiagnosticEvent DiagnosticEvent::info(DiagnosticCategory category, std::string name,
                                      DiagnosticProperties properties, Instant timestamp) {
    return DiagnosticEvent(category, std::move(name), DiagnosticSeverity::info, timestamp,
                           std::move(properties));
}

DiagnosticEvent DiagnosticEvent::nativeFailure(std::string service, std::string operation,
                                               std::string code, Instant timestamp) {
    DiagnosticProperties properties;
    properties.emplace("service", std::move(service));
    properties.emplace("operation", std::move(operation));
    properties.emplace("code", std::move(code));
    properties.emplace("recoverable", true);
    return DiagnosticEvent(DiagnosticCategory::nativeService, "native.failure",
                           DiagnosticSeverity::warning, timestamp, std::move(properties));
}

std::vector<std::string> DiagnosticEvent::propertyKeys() const {
    std::vector<std::string> keys;
    keys.reserve(properties_->size());
    for (const auto& entry : *properties_) {
        keys.push_back(entry.first);
    }
    return keys;
}

}  // namespace corvane
