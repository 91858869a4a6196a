#pragma once

#include <span>
#include <string_view>

namespace tavrine {

class TextPointWriter;

// The text forms an output can take. The form of an output follows from the
// last letter of its name (its three-letter extension): 's' PTS, 'x' PTX,
// 'v' CSV, anything else plain TXT, so that the name a run gives an output
// is also what its writer is set to.
struct OutputForm {
    std::string_view name;       // as options name it: "pts"
    std::string_view extension;  // of the output's name, without the dot
    std::string_view label;      // as a dialog shows it: "PTS"
    std::string_view description;  // a few words for a help text
    int header_lines;     // before the first point (PTX: without its record, PTS's one instead)
    bool forcible;        // an option may force every output to it
    // Units of points may be formatted apart, on other threads, and put
    // together in order: no line depends on the points before it.
    bool parallel_units;
    void (*set_up)(TextPointWriter& writer);  // before the writer opens
};

// Every form, PTS first.
std::span<const OutputForm> output_forms();

// The form of that name, or null.
const OutputForm* output_form_named(std::string_view name);

// The form an output of that name is written in (see OutputForm).
const OutputForm& output_form_of(std::string_view output_name);

}  // namespace tavrine
