/*
 * Turns what a user gives as separator into one character, trying the names of a constant table
 * before taking the text as a literal character.
 */
#include "textwrite/separators.h"

namespace tavrine {

namespace {

// Two names for '.' and two for '-': users say either.
constexpr Separator kSeparators[] = {
    {"comma", ',', "a comma ','"},           {"tab", '\t', "a tab"},
    {"dot", '.', "a full stop '.'", true},   {"period", '.', "a full stop '.'", true},
    {"colon", ':', "a colon ':'"},           {"semicolon", ';', "a semicolon ';'"},
    {"hyphen", '-', "a hyphen '-'", true},   {"minus", '-', "a hyphen '-'", true},
    {"space", ' ', "a space (default)"},
};

}  // namespace

std::span<const Separator> separators() { return kSeparators; }

const Separator* separator_named(std::string_view name) {
    for (const Separator& separator : kSeparators) {
        if (separator.name == name) return &separator;
    }
    return nullptr;
}

std::optional<char> separator_character(std::string_view given) {
    // A name skips the checks below, which is how '.' and '-' can still be had: "dot" gives '.',
    // while "." itself is refused.
    if (const Separator* named = separator_named(given)) return named->character;
    if (given.size() != 1) return std::nullopt;
    const char c = given.front();
    // Control characters and bytes outside ASCII stop here, whether char is signed or not; a tab
    // is therefore available by name only.
    if (c < ' ' || c > '~') return std::nullopt;
    if (kRefusedSeparatorCharacters.find(c) != std::string_view::npos) return std::nullopt;
    return c;
}

bool separator_is_ambiguous(std::string_view given) {
    const Separator* named = separator_named(given);
    return named != nullptr && named->ambiguous;
}

}  // namespace tavrine
