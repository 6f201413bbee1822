#pragma once

#include <string>
#include <string_view>

#include "support/ChannelJson.h"
#include "toolkit/messaging/Value.h"

namespace corvane::testing {

// The host channel contract of tests/data/channel/method-table.json (format in the README
// beside it), loaded once. Both the App's bridge tests and the host's tests read it.
class ChannelContract {
  public:
    using Json = testing::Json;

    static const ChannelContract& get();

    const Json& document() const { return document_; }
    // The entry of one method of the method channel, or null.
    const Json& method(std::string_view name) const;
    // A named map shape, or null.
    const Json& shape(std::string_view name) const;
    // The fields of an entry: its own "fields", or those of its named shape (none otherwise).
    const Json& fieldsOf(const Json& rule) const;
    // The texts an entry's "words" allow (a named list or the list itself); empty without.
    const Json& wordsOf(const Json& rule) const;

    // A value of the entry's kind and shape, as the other side would send it.
    toolkit::Value example(const Json& rule) const;

    // The contract's kind word of a value: "null", "bool", "int", "double", "string", "bytes",
    // "list" or "map".
    static std::string kindOf(const toolkit::Value& value);

  private:
    explicit ChannelContract(Json document) : document_(std::move(document)) {}

    Json document_;
};

// Checks that `value` is of the entry's kind, holds its fixed value and one of its words, and
// recursively its keys (all of them, in order, the optional ones only when present) and its
// elements. `where` names the value in failure messages.
void expectMatches(const toolkit::Value& value, const ChannelContract::Json& rule,
                   const std::string& where);

}  // namespace corvane::testing
