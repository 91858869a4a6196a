#include "file_opening.h"

#include <cerrno>
#include <utility>

#include "las/byte_stream_in_file.h"
#include "las/printable.h"
#include "platform/input_file.h"
#include "platform/name_rules.h"
#include "platform/text_encoding.h"
#include "tavrine/error.h"

namespace tavrine {

namespace {

// Why the file cannot be opened, as the system says it; 0 when it opens.
// A folder opens, but holds no bytes to read.
int open_error(const std::string& path) {
    // Without waiting: a pipe with no writer would wait for one.
    int error = 0;
    platform::InputFile::open(platform::path_from_utf8(path), false, error);
    return error;
}

}  // namespace

std::string joined_lines(const CollectingSink& messages, size_t from) {
    std::string text;
    const std::vector<std::string>& lines = messages.lines();
    for (size_t i = from; i < lines.size(); ++i) {
        if (!text.empty()) text += '\n';
        text += lines[i];
    }
    return text;
}

namespace {

// Opened without waiting and refused before a byte is read: what is behind
// a pipe or a device may never come, and nothing could stop the wait.
void open_regular_or_throw(LasFileReader& reader, const CollectingSink& messages, const std::string& path) {
    InputOpening opening = ByteStreamInFile::open_input(path, true);
    const std::string name = "ERROR: cannot open file '" + printable(path) + "'";
    switch (opening.refusal) {
        case InputOpening::Refusal::none: break;
        case InputOpening::Refusal::system: throw OpenError(name, opening.error_number);
        case InputOpening::Refusal::not_a_regular_file:
            throw OpenError(name + ": " + opening.reason(), ENXIO);
        case InputOpening::Refusal::name_holds_nul: throw OpenError(name, EINVAL);
        case InputOpening::Refusal::name_refused: throw OpenError(name + ": " + printable(opening.reason()), EINVAL);
    }
    if (reader.open(std::move(opening.stream))) return;
    const std::string text = joined_lines(messages);
    throw Error(text.empty() ? "ERROR: cannot open file." : text);
}

}  // namespace

void open_or_throw(LasFileReader& reader, const CollectingSink& messages, const std::string& path,
                   bool regular_only) {
    if (regular_only) return open_regular_or_throw(reader, messages, path);
    if (reader.open(path.c_str())) return;
    // The reader's line for a file it cannot open, also for a folder, where
    // it only found no header to read. Asked only once the reader failed: a
    // pipe opened and closed before the reader's own open would leave its
    // writer with nobody to write to. A name the system would take for a
    // device or change is never opened, not even to ask why.
    if (const std::string refusal = platform::name_refusal(path); !refusal.empty()) {
        throw OpenError("ERROR: cannot open file '" + printable(path) + "': " + printable(refusal), EINVAL);
    }
    if (const int error = open_error(path); error != 0)
        throw OpenError("ERROR: cannot open file '" + printable(path) + "'", error);
    const std::string text = joined_lines(messages);
    throw Error(text.empty() ? "ERROR: cannot open file." : text);
}

}  // namespace tavrine
