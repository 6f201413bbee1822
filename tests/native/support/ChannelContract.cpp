/*
 * Reads the channel's method table from JSON and uses its rules in two directions: example builds
 * a value from a rule, and expectMatches checks a value against one. Both work recursively through
 * lists and maps, and both look up fields and allowed words through the same helpers, so named
 * shapes and word lists are resolved in one place. The document is loaded once and stays
 * unchanged, which lets the lookups return references into it.
 */
#include "native/support/ChannelContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace corvane::testing {

// Loaded on the first call and kept until the program ends, so references into the document stay
// valid for the tests.
const ChannelContract& ChannelContract::get() {
    static const ChannelContract contract(loadChannelJson("method-table.json"));
    return contract;
}

// A name that isn't in the table gives a static null, so the returned reference is valid either
// way. Callers have to test for null before reading keys from it.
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

// Fields written in the rule win over a named shape. An unknown shape gives null, which iterates
// as an empty list.
const ChannelContract::Json& ChannelContract::fieldsOf(const Json& rule) const {
    static const Json kNone = Json::array();
    if (rule.contains("fields")) {
        return rule.at("fields");
    }
    if (rule.contains("shape")) {
        return shape(rule.at("shape").get<std::string>());
    }
    return kNone;
}

// The words stand either in the rule itself or under a name in the document's shared lists. In the
// first case the reference points into `rule`, so it must not outlive it.
const ChannelContract::Json& ChannelContract::wordsOf(const Json& rule) const {
    static const Json kNone = Json::array();
    if (!rule.contains("words")) {
        return kNone;
    }
    const Json& words = rule.at("words");
    return words.is_string() ? document_.at("words").at(words.get<std::string>()) : words;
}

toolkit::Value ChannelContract::example(const Json& rule) const {
    if (rule.is_null()) {
        return {};
    }
    // A fixed boolean goes before the stock value of its kind: a rule with the value false must
    // give false, not the true used for other booleans.
    if (rule.contains("value")) {
        const Json& fixed = rule.at("value");
        if (fixed.is_boolean()) {
            return fixed.get<bool>();
        }
    }
    const std::string kind = rule.at("kind").get<std::string>();
    if (kind == "bool") {
        return true;
    }
    if (kind == "int") {
        return 1;
    }
    if (kind == "double") {
        return 1.0;
    }
    if (kind == "string") {
        // The first allowed word is taken, because a made-up text would fail the word check in
        // expectMatches.
        const Json& words = wordsOf(rule);
        return words.empty() ? toolkit::Value("screen-1")
                             : toolkit::Value(words.front().get<std::string>());
    }
    if (kind == "list") {
        return toolkit::List{example(rule.at("elements"))};
    }
    if (kind == "map") {
        toolkit::Map map;
        // Optional fields are filled in too, so the example has every key the rule lists, in the
        // rule's order.
        for (const Json& field : fieldsOf(rule)) {
            map.set(field.at("key").get<std::string>(), example(field));
        }
        return map;
    }
    // A kind without a branch above, such as "any", gives null.
    return {};
}

// These names are compared directly with the `kind` texts of the contract, so the spelling must
// agree. Int and double are separate kinds: a whole 1 does not match a rule that asks for a
// double.
std::string ChannelContract::kindOf(const toolkit::Value& value) {
    using Kind = toolkit::Value::Kind;
    switch (value.kind()) {
        case Kind::kNull:
            return "null";
        case Kind::kBool:
            return "bool";
        case Kind::kInt:
            return "int";
        case Kind::kDouble:
            return "double";
        case Kind::kString:
            return "string";
        case Kind::kBytes:
            return "bytes";
        case Kind::kList:
            return "list";
        case Kind::kMap:
            return "map";
    }
    return "?";
}

namespace {

// The JSON form of a plain value, to compare with a fixed value of the contract.
ChannelContract::Json plainJson(const toolkit::Value& value) {
    if (const bool* flag = value.asBool()) {
        return *flag;
    }
    if (const auto* integer = value.asInt()) {
        return *integer;
    }
    if (const double* real = value.asDouble()) {
        return *real;
    }
    if (const std::string* text = value.asString()) {
        return *text;
    }
    // Bytes, lists and maps end up here along with null, so they compare as JSON null.
    return nullptr;
}

}  // namespace

// `where` grows with each level, as in "call.bounds.x", and so names the exact spot of a mismatch.
// A failed ASSERT leaves only the current call; the caller goes on with the remaining fields or
// elements.
void expectMatches(const toolkit::Value& value, const ChannelContract::Json& rule,
                   const std::string& where) {
    const ChannelContract& contract = ChannelContract::get();
    const std::string kind = rule.at("kind").get<std::string>();
    if (kind == "any") {
        return;
    }
    ASSERT_EQ(ChannelContract::kindOf(value), kind) << where << ": " << value;
    // JSON null counts as primitive, hence the extra test. Fixed values that are null, arrays or
    // objects are not compared.
    if (rule.contains("value") && rule.at("value").is_primitive() && !rule.at("value").is_null()) {
        EXPECT_EQ(plainJson(value), rule.at("value")) << where;
    }
    if (const Json& words = contract.wordsOf(rule); !words.empty()) {
        EXPECT_NE(std::find(words.begin(), words.end(), plainJson(value)), words.end())
            << where << ": " << value << " is none of " << words;
    }
    if (const toolkit::Map* map = value.asMap()) {
        const Json& fields = contract.fieldsOf(rule);
        std::vector<std::string> keys;
        for (const auto& entry : *map) {
            keys.push_back(entry.first);
        }
        std::vector<std::string> expected;
        // Required keys are always expected, optional ones only if the map has them. With a,
        // optional b, and c, the map {a, c} expects [a, c] and passes, while {a, c, d} fails on
        // the extra key.
        for (const Json& field : fields) {
            const std::string key = field.at("key").get<std::string>();
            if (!field.value("optional", false) || map->contains(key)) {
                expected.push_back(key);
            }
        }
        // A rule with neither fields nor a shape accepts any keys, but one that spells out an
        // empty field list demands an empty map.
        if (!fields.empty() || rule.contains("fields") || rule.contains("shape")) {
            ASSERT_EQ(keys, expected) << where;
        }
        for (const Json& field : fields) {
            const std::string key = field.at("key").get<std::string>();
            if (map->contains(key)) {
                expectMatches(map->get(key), field, where + "." + key);
            }
        }
    }
    // An empty list passes whatever the element rule says. The elements share the "[]" mark, so a
    // message shows the value but not its index.
    if (const toolkit::List* list = value.asList(); list != nullptr && rule.contains("elements")) {
        for (const toolkit::Value& element : *list) {
            expectMatches(element, rule.at("elements"), where + "[]");
        }
    }
}

}  // namespace corvane::testing
