#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tavrine {

// A character that may stand between the columns of a line, by the name
// the options give it.
struct Separator {
    std::string_view name;
    char character;
    std::string_view description;  // a few words for a help text
    // The numbers of a line hold this character too: columns cannot be told
    // apart reliably. Kept for the scripts that rely on the name.
    bool ambiguous = false;
};

// Every separator the writer accepts by name, in the order the help lists
// them; "space", the default, last.
std::span<const Separator> separators();

// The separator of that name, or null.
const Separator* separator_named(std::string_view name);

// The characters a printed number can hold, and the quote that a CSV field
// is quoted with: never a separator given as a character.
inline constexpr std::string_view kRefusedSeparatorCharacters = "0123456789+-.eE\"";

// The character `given` stands for: a name of the table, or else one
// printable ASCII character (a space included) that is not among
// kRefusedSeparatorCharacters. None for anything else.
std::optional<char> separator_character(std::string_view given);

// True for a name of the table whose character numbers also hold.
bool separator_is_ambiguous(std::string_view given);

}  // namespace tavrine
