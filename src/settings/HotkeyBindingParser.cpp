/*
 * Builds a HotkeyBinding from typed text or from a settings-file map, and reports bad input as an
 * error value in the result. Both paths collect modifiers and one key, then leave the removal of
 * repeated modifiers to the binding's constructor. Typed text may name whatever key it likes,
 * whereas a map is limited to the codes that HotkeyBinding::keyFromLegacyCode knows.
 */
#include "settings/HotkeyBindingParser.h"

#include <QString>
#include <QStringList>

#include "json/LenientJsonReader.h"

namespace corvane {
namespace {

// An empty result means that the piece is not a modifier, and parseString then takes it as the
// key.
std::optional<HotkeyModifier> modifierForToken(const QString& token) {
    const QString lower = token.toLower();
    if (lower == u"ctrl" || lower == u"control") {
        return HotkeyModifier::control;
    }
    if (lower == u"shift") {
        return HotkeyModifier::shift;
    }
    if (lower == u"alt" || lower == u"option") {
        return HotkeyModifier::alt;
    }
    if (lower == u"meta" || lower == u"cmd" || lower == u"command" || lower == u"win" ||
        lower == u"super") {
        return HotkeyModifier::meta;
    }
    return std::nullopt;
}

}  // namespace

std::string_view hotkeyParseErrorName(HotkeyParseError error) {
    switch (error) {
        case HotkeyParseError::empty:
            return "empty";
        case HotkeyParseError::missingKey:
            return "missingKey";
        case HotkeyParseError::multipleKeys:
            return "multipleKeys";
        case HotkeyParseError::invalidKeyCode:
            return "invalidKeyCode";
    }
    return {};
}

HotkeyParseResult HotkeyBindingParser::parseString(std::string_view text) {
    const QString source = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QStringList pieces;
    // Since "+" is the separator, it cannot itself be the key: "Ctrl++" leaves only "Ctrl" and
    // ends as missingKey. Text made up of nothing but signs and spaces leaves no pieces and ends
    // as empty.
    for (const QString& piece : source.split(u'+')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) {
            pieces.append(trimmed);
        }
    }
    if (pieces.isEmpty()) {
        return HotkeyParseResult::failure(HotkeyParseError::empty);
    }
    std::vector<HotkeyModifier> modifiers;
    std::optional<std::string> key;
    for (const QString& piece : pieces) {
        if (const auto modifier = modifierForToken(piece)) {
            modifiers.push_back(*modifier);
            continue;
        }
        // A second key fails even when it repeats the first, so "A+A" is multipleKeys just like
        // "A+B".
        if (key) {
            return HotkeyParseResult::failure(HotkeyParseError::multipleKeys);
        }
        // The stored key is already upper-cased: "ctrl + space" yields "SPACE", which still equals
        // a binding made with "Space" because comparison ignores case.
        key = piece.toUpper().toStdString();
    }
    if (!key) {
        return HotkeyParseResult::failure(HotkeyParseError::missingKey);
    }
    return HotkeyParseResult::success(HotkeyBinding(std::move(*key), modifiers));
}

HotkeyParseResult HotkeyBindingParser::parseTarnDto(const nlohmann::ordered_json& map) {
    constexpr const LenientJsonReader& reader = kSettingsFileReader;
    const auto code = reader.integer(reader.member(map, "key_code"));
    // An unreadable or non-positive code and a positive one outside the table, such as 44, give
    // the same error. Code 72 with requires_ctrl true gives "H" with control.
    if (!code || *code <= 0) {
        return HotkeyParseResult::failure(HotkeyParseError::invalidKeyCode);
    }
    auto key = HotkeyBinding::keyFromLegacyCode(*code);
    if (!key) {
        return HotkeyParseResult::failure(HotkeyParseError::invalidKeyCode);
    }
    const struct {
        const char* flag;
        HotkeyModifier modifier;
    } flags[] = {{"requires_ctrl", HotkeyModifier::control},
                 {"requires_shift", HotkeyModifier::shift},
                 {"requires_alt", HotkeyModifier::alt},
                 {"requires_meta", HotkeyModifier::meta}};
    std::vector<HotkeyModifier> modifiers;
    for (const auto& entry : flags) {
        // A flag that is missing or cannot be read as a boolean counts as not held and does not
        // fail the binding.
        if (reader.boolean(reader.member(map, entry.flag)).value_or(false)) {
            modifiers.push_back(entry.modifier);
        }
    }
    return HotkeyParseResult::success(HotkeyBinding(std::move(*key), modifiers));
}

}  // namespace corvane
