/*
 * Holds one constant table of text forms and finds a row by its exact name or by the last letter
 * of an output's name. Rows are handed out as pointers and references into the table, which stay
 * valid for the whole run.
 */
#include "textwrite/output_forms.h"

#include "textwrite/text_point_writer.h"

namespace tavrine {

namespace {

constexpr OutputForm kForms[] = {
    {"pts", "pts", "PTS", "a first line with the point count, then one line per point", 1,
     true, true, [](TextPointWriter& writer) { writer.set_pts(true); }},
    {"ptx", "ptx", "PTX", "ten lines of the scan's header from the file's PTX record, then one line per point",
     10, false, true, [](TextPointWriter& writer) { writer.set_ptx(true); }},
    {"txt", "txt", "TXT", "one line per point and nothing else", 0, true, true,
     [](TextPointWriter&) {}},
    {"csv", "csv", "CSV", "a first line of column names, then one line per point, comma-separated", 1, true, true,
     [](TextPointWriter& writer) { writer.set_csv(true); }},
};

// Bound to the third row by position, so reordering the table means changing this index.
constexpr const OutputForm& kTxt = kForms[2];

}  // namespace

std::span<const OutputForm> output_forms() { return kForms; }

const OutputForm* output_form_named(std::string_view name) {
    for (const OutputForm& form : kForms) {
        if (form.name == name) return &form;
    }
    return nullptr;
}

const OutputForm& output_form_of(std::string_view output_name) {
    for (const OutputForm& form : kForms) {
        // Case matters: "a.csv" matches 'v', while "a.PTS" and an empty name fall through to TXT.
        if (output_name.ends_with(form.extension.back())) return form;
    }
    return kTxt;
}

}  // namespace tavrine
