#include "convert/abandoned_outputs.h"

#include <algorithm>
#include <string>

#include "las/printable.h"
#include "platform/pending_output.h"
#include "platform/text_encoding.h"
#include "textwrite/output_forms.h"

namespace tavrine {

namespace {

// A name this program gives an output: one of the forms' extensions, as the
// run spells it. A user's own hidden ".notes.txt.12345678" has one too,
// which is why only files no process holds and older than the run go.
bool is_output_name(std::string_view name) {
    return std::any_of(output_forms().begin(), output_forms().end(), [name](const OutputForm& form) {
        const size_t dot = name.size() - std::min(name.size(), form.extension.size() + 1);
        return name.size() > form.extension.size() + 1 && name[dot] == '.' &&
               name.substr(dot + 1) == form.extension;
    });
}

}  // namespace

void AbandonedOutputs::clear_folder_of(std::string_view output_name, MessageSink& messages) {
    const std::string folder(output_name.substr(0, platform::file_name_start(output_name)));
    if (!folders_.insert(platform::comparable_name(folder)).second) return;
    const size_t removed =
        platform::remove_abandoned_outputs(platform::path_from_utf8(folder), started_, is_output_name);
    if (removed == 0) return;
    // The folder as named, without the separator that joins it to the name
    // ("out/" is 'out'), unless that is all of it ("/", "C:\\").
    std::string_view shown = folder;
    if (shown.empty()) shown = ".";
    if (shown.size() > 1 && platform::is_separator(shown.back()) && shown[shown.size() - 2] != ':') {
        shown.remove_suffix(1);
    }
    std::string line = "WARNING: removed " + std::to_string(removed);
    line += removed == 1 ? " temporary file" : " temporary files";
    line += " left in folder '" + printable(shown) + "' by ";
    line += removed == 1 ? "a run that ended early" : "runs that ended early";
    messages.line(line);
}

}  // namespace tavrine
