#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrine/option_values.h"

namespace tavrine::win32 {

// A radio button of the dialog for one value of an option: its control and
// the value it stands for, whose label and help text the library gives.
struct ValueChoice {
    int id;
    std::string_view value;  // as ConvertOptions takes it
};

// The parse string radios, "xyz" to "original", and the precision radios,
// "cm" to "original", in the order of the layout.
std::span<const ValueChoice> parse_string_choices();
std::span<const ValueChoice> precision_choices();

// The library's entry for a value the dialog offers (every one of them is
// among the library's, which a test checks); an empty entry otherwise.
const OptionValue& value_named(std::span<const OptionValue> values, std::string_view name);

// The "force to ..." boxes act as one group of at most one checked box.
// After a click on box `id`, now `checked`: the forced format and what the
// information box says. Unchecking "PTS", "TXT" or "CSV" returns to the
// file's own format; "XYZ" (disabled, so only a program clicks it) is plain text.
struct ForcedFormat {
    std::optional<std::string> force;
    std::string info;
};
ForcedFormat forced_format_after_click(int id, bool checked);

// After a click on "LF line ends", now `checked`: the line end (none: the
// default, CR LF) and what the information box says.
struct LineEndChoice {
    std::optional<std::string> line_end;
    std::string info;
};
LineEndChoice line_end_after_click(bool checked);

// What the information box says when "overwrite" turns on or off.
std::string_view overwrite_info(bool checked);

// What it says when the outputs are to go beside their inputs, or into a
// folder (its name as shown).
std::string_view output_beside_info();
std::string output_folder_info(std::string_view folder);

}  // namespace tavrine::win32
