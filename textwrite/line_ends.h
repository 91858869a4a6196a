#pragma once

#include <span>
#include <string_view>

namespace tavrine {

// What ends each line of an output, by the name the options give it.
struct LineEnd {
    std::string_view name;         // "crlf"
    std::string_view text;         // the bytes written: "\r\n"
    std::string_view description;  // a few words for a help text
};

// Every line end, "crlf" (the default of every form) first.
std::span<const LineEnd> line_ends();

// The line end of that name, or null.
const LineEnd* line_end_named(std::string_view name);

}  // namespace tavrine
