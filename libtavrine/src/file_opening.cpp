#include "file_opening.h"

#include <cerrno>

#include "las/printable.h"
#include "platform/input_file.h"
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

void open_or_throw(LasFileReader& reader, const CollectingSink& messages, const std::string& path) {
    if (reader.open(path.c_str())) return;
    // The reader's line for a file it cannot open, also for a folder, where
    // it only found no header to read. Asked only once the reader failed: a
    // pipe opened and closed before the reader's own open would leave its
    // writer with nobody to write to.
    if (const int error = open_error(path); error != 0)
        throw OpenError("ERROR: cannot open file '" + printable(path) + "'", error);
    const std::string text = joined_lines(messages);
    throw Error(text.empty() ? "ERROR: cannot open file." : text);
}

}  // namespace tavrine
