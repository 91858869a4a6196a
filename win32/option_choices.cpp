/*
 * Maps the dialog's option controls to option values and to the text that explains them. Nothing
 * here touches a window or keeps state: a click's id and check state come in as arguments, and the
 * resulting value and text go back to the caller.
 */
#include "win32/option_choices.h"

#include "tavrine/app/option_help.h"
#include "win32/resource_ids.h"

namespace tavrine::win32 {

namespace {

constexpr ValueChoice kParseStringChoices[] = {
    {TAVRINE_IDC_PARSE_XYZ, "xyz"},
    {TAVRINE_IDC_PARSE_XYZI, "xyzi"},
    {TAVRINE_IDC_PARSE_XYZIRGB, "xyziRGB"},
    {TAVRINE_IDC_PARSE_XYZRGB, "xyzRGB"},
    {TAVRINE_IDC_PARSE_ORIGINAL, "original"},
};

constexpr ValueChoice kPrecisionChoices[] = {
    {TAVRINE_IDC_PRECISION_CM, "cm"},
    {TAVRINE_IDC_PRECISION_MM, "mm"},
    {TAVRINE_IDC_PRECISION_TENTH_MM, "0.1mm"},
    {TAVRINE_IDC_PRECISION_HUNDREDTH_MM, "0.01mm"},
    {TAVRINE_IDC_PRECISION_THOUSANDTH_MM, "0.001mm"},
    {TAVRINE_IDC_PRECISION_ORIGINAL, "original"},
};

}  // namespace

// The span views a constant array of static storage, so it stays valid after the call.
std::span<const ValueChoice> parse_string_choices() { return kParseStringChoices; }

std::span<const ValueChoice> precision_choices() { return kPrecisionChoices; }

const OptionValue& value_named(std::span<const OptionValue> values, std::string_view name) {
    for (const OptionValue& value : values) {
        if (value.name == name) return value;
    }
    // Static, because the function returns a reference; a match refers into the caller's values
    // and lives only as long as they do.
    static constexpr OptionValue kUnknown{};
    return kUnknown;
}

ForcedFormat forced_format_after_click(int id, bool checked) {
    // Tested before `checked`, so this box gives "txt" even when unchecked.
    if (id == TAVRINE_IDC_FORCE_XYZ) return {"txt", "Unzipping to XYZ."};
    if (!checked) return {std::nullopt, "Unzipping to original format."};
    // Any id other than PTS or CSV falls through to "txt".
    const std::string_view form = id == TAVRINE_IDC_FORCE_PTS ? "pts" : id == TAVRINE_IDC_FORCE_CSV ? "csv" : "txt";
    return {std::string(form), std::string(option_help("force", form))};
}

LineEndChoice line_end_after_click(bool checked) {
    const OptionValue& line_end = value_named(line_end_values(), checked ? "lf" : "crlf");
    LineEndChoice choice;
    // Unchecked leaves the option unset; "crlf" is looked up only for its description.
    if (checked) choice.line_end = std::string(line_end.name);
    choice.info = "Lines end in " + std::string(line_end.description) + ".";
    return choice;
}

std::string_view overwrite_info(bool checked) {
    return checked ? "Overwrite existing files." : "Do not overwrite existing files.";
}

std::string_view output_beside_info() { return "Outputs are written beside their inputs."; }

std::string output_folder_info(std::string_view folder) {
    return "Outputs are written into the folder\r\n" + std::string(folder) +
           "\r\n(made when missing), under the names they\r\nwould have beside their inputs.";
}

}  // namespace tavrine::win32
