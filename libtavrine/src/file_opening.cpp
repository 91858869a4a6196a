#include "file_opening.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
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

// The reader's line for a file it could not open, unless the file does not
// start as every LAS and KVR file does: then a program's user learns that it
// is no such file at all, rather than which field the reader stopped at.
// Only a regular file is looked into (what is behind a pipe is gone), and
// only once the reader failed. The command line keeps the reader's line.
std::string open_failure_text(const CollectingSink& messages, const std::string& path) {
    int error = 0;
    if (const std::unique_ptr<platform::InputFile> file = platform::InputFile::open(platform::path_from_utf8(path), true, error)) {
        uint8_t start[4] = {};
        size_t got = 0;
        while (got < sizeof start) {
            const int64_t read = file->read(std::span<uint8_t>(start + got, sizeof start - got), error);
            if (read <= 0) break;
            got += static_cast<size_t>(read);
        }
        if (error == 0 && (got < sizeof start || std::memcmp(start, "LASF", 4) != 0))
            return "ERROR: '" + printable(path) + "' is not a LAS or KVR file: it does not start with \"LASF\"";
    }
    const std::string text = joined_lines(messages);
    return text.empty() ? "ERROR: cannot open file." : text;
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
    throw Error(open_failure_text(messages, path));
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
    throw Error(open_failure_text(messages, path));
}

}  // namespace tavrine
