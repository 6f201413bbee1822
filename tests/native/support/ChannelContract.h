#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvane::testing {

// The host channel contract of tests/data/channel/method-table.json (format in the README
// beside it), loaded once. Both the App's bridge tests and the host's tests read it.
class ChannelContract {
  public:
    using Json = nlohmann::ordered_json;

    static const ChannelContract& get();
    static std::filesystem::path path();

    const Json& document() const { return document_; }
    // The entry of one method of the method channel, or null.
    const Json& method(std::string_view name) const;
    // A named map shape, or null.
    const Json& shape(std::string_view name) const;

  private:
    explicit ChannelContract(Json document) : document_(std::move(document)) {}

    Json document_;
};

}  // namespace corvane::testing
