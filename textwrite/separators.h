#pragma once

#include <span>
#include <string_view>

namespace tavrine {

// A character that may stand between the columns of a line, by the name
// the options give it.
struct Separator {
    std::string_view name;
    char character;
    std::string_view description;  // a few words for a help text
};

// Every separator the writer accepts, in the order the help lists them;
// "space", the default, last.
std::span<const Separator> separators();

// The separator of that name, or null.
const Separator* separator_named(std::string_view name);

}  // namespace tavrine
