#include "convert/output_choice.h"

#include "las/information_record.h"
#include "platform/text_encoding.h"
#include "textwrite/output_forms.h"

namespace tavrine {

std::string output_file_name(std::string_view input_path, std::string_view extension) {
    std::string name(input_path);
    if (name.size() < 3) {
        // Nothing to replace: replacing would eat part of the name itself.
        name += '.';
        name += extension;
    } else {
        name.replace(name.size() - 3, 3, extension);
    }
    return name;
}

std::string output_base(const ConversionOptions& options, std::string_view input_path,
                        std::string_view output_name) {
    if (!options.output_dir) return std::string(input_path);
    if (output_name.empty()) output_name = input_path.substr(platform::file_name_start(input_path));
    // A name that begins with a separator would otherwise name the root.
    while (!output_name.empty() && platform::is_separator(output_name.front())) output_name.remove_prefix(1);
    std::string base = *options.output_dir;
    // "C:" is drive C's current folder: its files follow it without a separator.
    if (!base.empty() && platform::file_name_start(base) != base.size()) base += platform::separator_after(base);
    base += output_name;
    // The extension rule applies to the name, not to the folder before it: a
    // name too short to carry an extension gets one appended, as it would
    // beside its input, so the replacement must not reach into the folder.
    if (output_name.size() < 3) base += ".xxx";
    return base;
}

OutputChoice choose_output(const ConversionOptions& options, std::string_view base, const LasHeader& header) {
    OutputChoice choice;
    const LasVlr* pts = find_information_record(header, kPtsRecordId);
    const LasVlr* ptx = find_information_record(header, kPtxRecordId);
    auto take = [&](std::string_view form) {
        choice.form = output_form_named(form);
        choice.file_name = output_file_name(base, choice.form->extension);
    };
    if (!options.forced_format) {
        take(ptx ? "ptx" : "pts");
        choice.has_information_record = ptx || pts;
    } else if (*options.forced_format == "pts") {
        take("pts");
        choice.has_information_record = pts || ptx;
    } else {
        // Plain text, with or without a line of column names.
        take(output_form_named(*options.forced_format) != nullptr ? *options.forced_format : "txt");
        if (options.parse_string == "original") {
            // A record too short to hold the field counts as absent, as it
            // does for the writer; reading it would run past its payload.
            auto usable = [](const LasVlr* record) {
                return record && information_payload_size(*record) >= kInformationMinimumPayload ? record : nullptr;
            };
            const LasVlr* source = usable(pts);
            if (!source) source = usable(ptx);
            if (source) choice.parse_string = information_parse_string(*source);
        }
    }
    return choice;
}

}  // namespace tavrine
