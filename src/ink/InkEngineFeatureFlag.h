#pragma once

#include <map>
#include <string>

namespace corvane {

// Whether the pen-dynamics library engine may be used. The runtime reads it once at start-up
// from its snapshot of the environment and hands it to the pipeline.
class InkEngineFeatureFlag {
  public:
    using Environment = std::map<std::string, std::string, std::less<>>;

    static constexpr const char* kVariable = "CORVANE_KILN_INK";

    // Missing or empty: on. Otherwise "0", "false", "off" and "disabled", in any ASCII case and
    // without trimming, switch it off; every other value leaves it on.
    static InkEngineFeatureFlag fromEnvironment(const Environment& environment);

    InkEngineFeatureFlag(bool enabled, std::string source)
        : enabled_(enabled), source_(std::move(source)) {}

    bool enabled() const { return enabled_; }
    // Where the decision came from: "environment".
    const std::string& source() const { return source_; }

  private:
    bool enabled_;
    std::string source_;
};

}  // namespace corvane
