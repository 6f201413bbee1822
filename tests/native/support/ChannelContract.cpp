#include "native/support/ChannelContract.h"

#include <fstream>
#include <stdexcept>

namespace corvane::testing {

std::filesystem::path ChannelContract::path() {
    return std::filesystem::path(CORVANE_CHANNEL_CONTRACT_DIR) / "method-table.json";
}

const ChannelContract& ChannelContract::get() {
    static const ChannelContract contract = [] {
        std::ifstream in(path());
        if (!in) {
            throw std::runtime_error("cannot read " + path().string());
        }
        return ChannelContract(Json::parse(in));
    }();
    return contract;
}

const ChannelContract::Json& ChannelContract::method(std::string_view name) const {
    static const Json kNull;
    for (const Json& entry : document_.at("methods")) {
        if (entry.at("method").get_ref<const std::string&>() == name) {
            return entry;
        }
    }
    return kNull;
}

const ChannelContract::Json& ChannelContract::shape(std::string_view name) const {
    static const Json kNull;
    const Json& shapes = document_.at("shapes");
    const auto found = shapes.find(std::string(name));
    return found == shapes.end() ? kNull : *found;
}

}  // namespace corvane::testing
