#include "convert/output_choice.h"

#include <algorithm>

namespace tavrine {

namespace {

// Bytes 16 to 31 of a PTS or PTX record's payload hold its parse string.
constexpr size_t kParseStringOffset = 16;
constexpr size_t kParseStringField = 16;
constexpr size_t kMinimumUsablePayload = kParseStringOffset + kParseStringField;

const LasVlr* usable_for_parse_string(const LasVlr* record) {
    return record && record->data.size() >= kMinimumUsablePayload ? record : nullptr;
}

std::string parse_string_of(const LasVlr& record) {
    const auto* field = reinterpret_cast<const char*>(record.data.data() + kParseStringOffset);
    const auto* end = std::find(field, field + kParseStringField, '\0');
    return std::string(field, end);
}

}  // namespace

const LasVlr* find_information_record(const LasHeader& header, uint16_t record_id) {
    for (const LasVlr& vlr : header.vlrs) {
        if (vlr.record_id == record_id && user_id_text(vlr.user_id) == "Vellorin") return &vlr;
    }
    return nullptr;
}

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
    if (output_name.empty()) {
        const size_t slash = input_path.rfind('/');
        output_name = slash == std::string_view::npos ? input_path : input_path.substr(slash + 1);
    }
    // A name that begins with a separator would otherwise name the root.
    while (output_name.starts_with('/')) output_name.remove_prefix(1);
    std::string base = *options.output_dir;
    if (!base.empty() && base.back() != '/') base += '/';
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
    if (!options.forced_format) {
        choice.file_name = output_file_name(base, ptx ? "ptx" : "pts");
        choice.has_information_record = ptx || pts;
    } else if (*options.forced_format == "pts") {
        choice.file_name = output_file_name(base, "pts");
        choice.has_information_record = pts || ptx;
    } else {
        choice.file_name = output_file_name(base, "txt");
        if (options.parse_string == "original") {
            // A record too short to hold the field counts as absent, as it
            // does for the writer; reading it would run past its payload.
            const LasVlr* source = usable_for_parse_string(pts);
            if (!source) source = usable_for_parse_string(ptx);
            if (source) choice.parse_string = parse_string_of(*source);
        }
    }
    return choice;
}

}  // namespace tavrine
