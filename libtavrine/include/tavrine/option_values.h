#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrine/export.h"

namespace tavrine {

// The values the conversion options take (ConvertOptions, the command
// line's flags, a dialog's controls), with what they mean, so that a
// program built on the library offers exactly what the conversion accepts.
struct OptionValue {
    std::string_view name;         // as ConvertOptions and the command line take it: "0.1mm"
    std::string_view label;        // as a dialog shows it: "0.1 mm"
    std::string_view description;  // a few words for a help text
};

// ConvertOptions::precision: "cm" to "0.001mm", then "original" (the default).
TAVRINE_API std::span<const OptionValue> precision_values();
// ConvertOptions::force: "pts", "txt", "csv".
TAVRINE_API std::span<const OptionValue> form_values();
// ConvertOptions::separator: "comma" ... "space" (the default) last. A
// single printable character that a number cannot hold goes as well
// (option_value_refusal says which).
TAVRINE_API std::span<const OptionValue> separator_values();
// ConvertOptions::line_end: "crlf" (the default), "lf".
TAVRINE_API std::span<const OptionValue> line_end_values();
// The parse strings users pick by name: "xyz", "xyzi", "xyziRGB", "xyzRGB"
// (what PTS and PTX expect), then "original" (the default). Any string of
// parse symbols goes as well.
TAVRINE_API std::span<const OptionValue> parse_string_values();
// The letters of a parse string, one column each ("x": the x coordinate),
// in the order the writer's own help lists them. 'm' (the 0-based point
// index) and the digits '0' to '9' (extra attributes) are valid too.
TAVRINE_API std::span<const OptionValue> parse_symbol_values();

// The most threads ConvertOptions::threads takes.
inline constexpr unsigned kMostThreads = 4096;

// Why the option does not take the value, in the command line's words
// ("km not in {0.001mm,0.01mm,0.1mm,cm,mm,original}"); none when it does.
// `option` is "precision", "force", "separator", "line-end" or one of
// Selection's options ("'256' is not a class (0 to 255)"); any other takes
// anything.
TAVRINE_API std::optional<std::string> option_value_refusal(std::string_view option, std::string_view value);
// Why a thread count as it was given (a text that may not even be a number)
// is refused: "Value 5000 not in range 1 to 4096".
TAVRINE_API std::string threads_refusal(std::string_view given);

}  // namespace tavrine
